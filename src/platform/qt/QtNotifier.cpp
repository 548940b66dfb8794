// Desktop notifications through the freedesktop notification server, asynchronously.
#include "platform/qt/QtNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

#include "platform/vcl/Notifier.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QString Q(const std::string& text) { return QString::fromStdString(text); }

QDBusMessage Call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, method); }

const QString kConnectionName = QStringLiteral("tamiro-notifications");

// The session bus's address as the desktop announces it; empty when there is none. Never
// libdbus's own fallback, which would start a bus of its own.
QString SessionBusAddress() {
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
    return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
  return {};
}

// Servers that read markup would take "<" and "&" of a reminder's text as tags.
QString EscapeMarkup(QString text) {
  return text.replace('&', QStringLiteral("&amp;")).replace('<', QStringLiteral("&lt;")).replace('>', QStringLiteral("&gt;"));
}

}  // namespace

// What the notifier asked to show, copied at the request: the answers come later.
struct QtNotifier::Texts {
  QString appName, appIcon, desktopEntry, summary, body, actionCaption;
  uchar urgency;
};

QtNotifier::QtNotifier() = default;
QtNotifier::~QtNotifier() {
  if (hasBus_) QDBusConnection::disconnectFromBus(kConnectionName);
}

std::optional<QDBusConnection> QtNotifier::Bus() {
  if (hasBus_) {
    QDBusConnection bus(kConnectionName);
    if (bus.isConnected()) return bus;
    // The bus went away (the session's bus restarted): a ring later reaches the new one.
    QDBusConnection::disconnectFromBus(kConnectionName);
    hasBus_ = false;
    shownId_ = 0;
  }
  const QString address = SessionBusAddress();
  if (address.isEmpty()) return std::nullopt;
  QDBusConnection bus = QDBusConnection::connectToBus(address, kConnectionName);
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(kConnectionName);
    return std::nullopt;
  }
  bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
  bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
              SLOT(NotificationClosed(uint, uint)));
  hasBus_ = true;
  return bus;
}

void QtNotifier::Notify(TNotifier& notifier) {
  std::optional<QDBusConnection> bus = Bus();
  if (!bus) return;
  notifier_ = &notifier;
  const quint64 request = ++request_;
  Texts texts{Q(notifier.AppName), Q(notifier.AppIcon),  Q(notifier.DesktopEntry), Q(notifier.Summary),
              Q(notifier.Body),    Q(notifier.ActionCaption), static_cast<uchar>(notifier.Urgency)};
  // Whether the server shows actions and reads markup decides what is sent, so it is asked
  // each time: the server may have changed since the last ring.
  auto* watcher =
      new QDBusPendingCallWatcher(bus->asyncCall(Call(QStringLiteral("GetCapabilities")), kReplyTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, texts, request](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    QDBusPendingReply<QStringList> reply = *call;
    // No server, or one that fails: nothing is shown.
    if (reply.isError() || request != request_) return;
    SendNotify(texts, reply.value(), request);
  });
}

void QtNotifier::SendNotify(const Texts& texts, const QStringList& capabilities, quint64 request) {
  QStringList actions;
  if (capabilities.contains(QStringLiteral("actions")) && !texts.actionCaption.isEmpty())
    actions << QString::fromLatin1(kActionKey) << texts.actionCaption;
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), texts.desktopEntry);
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(texts.urgency));
  QDBusMessage call = Call(QStringLiteral("Notify"));
  const QString body = capabilities.contains(QStringLiteral("body-markup")) ? EscapeMarkup(texts.body) : texts.body;
  call << texts.appName << shownId_ << texts.appIcon << texts.summary << body << actions << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(kConnectionName).asyncCall(call, kReplyTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) return;
    // Closed or replaced while the server was answering: take this one away again.
    if (request != request_ || !notifier_) {
      if (reply.value() != shownId_) SendClose(reply.value());
      return;
    }
    shownId_ = reply.value();
  });
}

void QtNotifier::Close(TNotifier& notifier) {
  if (notifier_ != &notifier) return;
  notifier_ = nullptr;
  ++request_;
  if (shownId_ != 0) SendClose(shownId_);
  shownId_ = 0;
}

void QtNotifier::SendClose(uint id) {
  if (id == 0) return;
  QDBusMessage call = Call(QStringLiteral("CloseNotification"));
  call << id;
  call.setAutoStartService(false);  // nothing to close on a server that is not running
  QDBusConnection(kConnectionName).send(call);  // the answer changes nothing
}

void QtNotifier::ActionInvoked(uint id, const QString& actionKey) {
  if (!notifier_ || id == 0 || id != shownId_ || actionKey != QLatin1String(kActionKey)) return;
  notifier_->UserAction();
}

void QtNotifier::NotificationClosed(uint id, uint) {
  if (!notifier_ || id == 0 || id != shownId_) return;
  TNotifier* notifier = notifier_;
  notifier_ = nullptr;
  shownId_ = 0;
  notifier->UserDismissed();
}
