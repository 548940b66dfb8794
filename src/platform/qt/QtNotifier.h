// Desktop notifications on Qt: the freedesktop notification server on the session bus.
//
// Implements: a notifier's notification sent with its texts, icon, desktop entry and urgency,
// its one action offered where the server lists "actions", the text escaped where the server
// reads markup; a later one replaces it; closing it; the user's choice of the action and the
// desktop's dismissal reported to the notifier. Every call is asynchronous with a bounded
// wait for its answer, so a missing, slow or failing server never holds the loop; it only
// means nothing is shown. The session bus is reached at the first notification, not at
// start-up, again at the next one when it was lost, and never started on the program's behalf.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <optional>
#include <QString>
#include <QStringList>

class TNotifier;

class QtNotifier : public QObject {
  Q_OBJECT

 public:
  // The key of the notifier's action in the server's ActionInvoked.
  static constexpr const char* kActionKey = "stop-ringing";
  // How long an answer from the server is waited for (asynchronously).
  static constexpr int kReplyTimeoutMs = 3000;

  QtNotifier();
  ~QtNotifier() override;
  QtNotifier(const QtNotifier&) = delete;
  QtNotifier& operator=(const QtNotifier&) = delete;

  void Notify(TNotifier& notifier);
  void Close(TNotifier& notifier);

 private slots:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);

 private:
  struct Texts;
  // The connection to the session bus, made when there is none; nothing without a bus.
  std::optional<QDBusConnection> Bus();
  void SendNotify(const Texts& texts, const QStringList& capabilities, quint64 request);
  void SendClose(uint id);

  bool hasBus_ = false;
  TNotifier* notifier_ = nullptr;  // whose notification should be on screen; null: none
  uint shownId_ = 0;               // the server's id for it, once the server has answered
  quint64 request_ = 0;            // the latest Notify or Close; answers to older ones are stale
};
