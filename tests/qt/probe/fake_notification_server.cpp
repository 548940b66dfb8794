// A notification server of the tests' own on the session bus it was started in: it writes every
// call it gets to its standard output, one line each, and takes orders on its standard input
// ("invoke <id> <key>", "dismiss <id>"), so a test sees what the program sent and plays the user.
//
// Options: --no-actions (the capabilities leave out "actions"), --fail (every call answered
// with an error), --silent (no call ever answered), --absent (on the bus, but not owning the
// server's name). It ends when its standard input closes, or by its process id.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <string>

namespace {

void Say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

class FakeServer : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  bool actions = true, fail = false, silent = false;

  // One order of the test.
  void Obey(const QString& order) {
    const QStringList words = order.split(' ', Qt::SkipEmptyParts);
    if (words.size() == 3 && words[0] == "invoke") {
      const uint id = words[1].toUInt();
      emit ActionInvoked(id, words[2]);
      emit NotificationClosed(id, 2);  // as servers do after an action
    } else if (words.size() == 2 && words[0] == "dismiss") {
      emit NotificationClosed(words[1].toUInt(), 2);
    }
  }

 public slots:
  QStringList GetCapabilities() {
    Say("GetCapabilities");
    if (Refused()) return {};
    QStringList capabilities{"body", "body-markup"};
    if (actions) capabilities << "actions";
    return capabilities;
  }

  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actionList, const QVariantMap& hints, int expireTimeout) {
    const uint id = replacesId ? replacesId : ++lastId_;
    const QVariant urgency = hints.value("urgency");
    Say(QStringList{"Notify", QString::number(id), appName, QString::number(replacesId), appIcon, summary, body,
                    actionList.join('|'), hints.value("desktop-entry").toString(), QString::number(urgency.toInt()),
                    QString::fromLatin1(urgency.metaType().name()), QString::number(expireTimeout)}
            .join('\t'));
    if (Refused()) return 0;
    return id;
  }

  void CloseNotification(uint id) {
    Say("Close\t" + QString::number(id));
    if (Refused()) return;
    emit NotificationClosed(id, 3);
  }

  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = "tamiro-tests";
    version = "1";
    specVersion = "1.2";
    return "fake";
  }

 signals:
  void NotificationClosed(uint id, uint reason);
  void ActionInvoked(uint id, const QString& actionKey);

 private:
  // A failing server answers with an error; a silent one keeps the caller waiting for good.
  bool Refused() {
    if (fail) {
      sendErrorReply(QDBusError::Failed, "the server is broken");
      return true;
    }
    if (silent) {
      setDelayedReply(true);
      return true;
    }
    return false;
  }
  uint lastId_ = 0;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FakeServer server;
  bool absent = false;
  for (const QString& option : app.arguments().mid(1)) {
    if (option == "--no-actions") server.actions = false;
    if (option == "--fail") server.fail = true;
    if (option == "--silent") server.silent = true;
    if (option == "--absent") absent = true;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    Say("no bus");
    return 1;
  }
  bus.registerObject("/org/freedesktop/Notifications", &server,
                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
  if (!absent && !bus.registerService("org.freedesktop.Notifications")) {
    Say("name taken");
    return 1;
  }
  Say("address " + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
  Say("pid " + QString::number(QCoreApplication::applicationPid()));
  Say("ready");

  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      app.quit();
      return;
    }
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      server.Obey(QString::fromStdString(pending.substr(0, end)));
  });
  return app.exec();
}

#include "fake_notification_server.moc"
