// The floor the program's start-up is measured against: a Qt 6 window of the same size as
// the folded main window, a tray icon and a one-second timer, and nothing else. With --text it
// also shows one line of Chinese in the program's faces, the floor of any window with text.
#include <QApplication>
#include <QIcon>
#include <QLabel>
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
  if (argc > 1 && QString::fromLatin1(argv[1]) == QLatin1String("--text")) {
    auto* line = new QLabel(QString::fromUtf8("现在时间：2026-12-13 08:00:00"), &window);
    QFont font;
    font.setFamilies({QStringLiteral("Nimbus Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    line->setFont(font);
    line->move(8, 8);
  }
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
