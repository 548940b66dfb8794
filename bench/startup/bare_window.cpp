// The floor the program's start-up is measured against: a Qt 6 window of the same size as
// the folded main window, a tray icon and a one-second timer, and nothing else.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare window"));
  window.setFixedSize(534, 256);
  QPixmap picture(32, 32);
  picture.fill(Qt::red);
  QSystemTrayIcon tray{QIcon(picture)};
  tray.show();
  int seconds = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { tray.setToolTip(QString::number(++seconds)); });
  tick.start(1000);
  window.show();
  return app.exec();
}
