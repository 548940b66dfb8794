// Fonts and the style sheet of the skinned look.
#include "platform/qt/QtStyle.h"

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QStyleFactory>
#include <QTimer>

namespace {

// Faces that carry Chinese, for every character the first face lacks.
QStringList CjkFaces() {
  return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
          QStringLiteral("Source Han Sans SC"), QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")};
}

}  // namespace

// Latin faces first, Chinese from the CJK faces, at a pixel size so the layout's boxes hold
// their texts at any screen resolution. Every property is the font's own (regular weight and
// width, no extra spacing), so nothing of a desktop's font (a bold or wide face handed out by
// the platform theme) reaches the program's texts.
static QFont FaceAt(const QStringList& latinFaces, int pixels) {
  QStringList faces = latinFaces + CjkFaces();
  QFont font(faces.first());
  font.setFamilies(faces);
  font.setPixelSize(pixels);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  font.setResolveMask(QFont::AllPropertiesResolved);
  return font;
}

QFont CjkFont() { return FaceAt({}, 12); }

// The window's face stands in for an 8-point sans serif of 11-pixel characters: a face with
// the same widths as the usual sans serif of the desk (narrow digits, so a whole time stamp
// fits its column), Chinese from the CJK faces at the same pixel size.
QFont WindowFont() {
  return FaceAt({QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}, 11);
}

// The pages' 9-point Song face of 12-pixel characters: at 11 pixels the Chinese glyphs stand
// 12 pixels high, as the labels' boxes were measured for, and a narrow Latin face keeps to the
// half-width letters of that face, so an address fits its link label.
QFont PageFont() {
  return FaceAt({QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans Narrow"),
                 QStringLiteral("Arial Narrow")},
                11);
}

namespace {

// Buttons: grey to white, and four bands under the mouse; the status bar: grey, silver,
// white and back to grey; group boxes: a silver frame with round corners. Where the skin
// fixes a background (buttons, every box's buttons too, tabs, status panels) it fixes the
// text on it, black and a grey when disabled, so a dark or high-contrast desktop palette
// cannot put light text on the light skin; a button that holds a colour of its own (the red
// armed power-off button) gets it from its peer. Everything on the window's own background
// (check boxes, radio buttons, labels, group box titles) follows the palette. The tab strip
// is as low as the XP-style one, so the pages hold their controls above the status bar.
const char* const kStyleSheet = R"(
QPushButton {
  color: black; border: 1px solid #808080; border-radius: 3px; padding: 0px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #a0a0a0);
}
QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #808080, stop:0.3 #ffffff,
                              stop:0.7 #a2a2a2, stop:1 #d2d2d2);
}
QPushButton:pressed { background: #a2a2a2; }
QPushButton:disabled { color: #8c8c8c; border-color: #b0b0b0; }
QPushButton:focus { border-color: #404040; }
QGroupBox {
  border: 1px solid #c0c0c0; border-radius: 5px; margin-top: 6px;
}
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 2px; }
QTabBar::tab {
  color: black; height: 17px; padding: 0px 6px; margin-right: 1px; border: 1px solid #a0a0a0; border-bottom: none;
  border-top-left-radius: 3px; border-top-right-radius: 3px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dcdcdc);
}
QTabBar::tab:selected { background: #ffffff; border-color: #808080; }
QTabBar::tab:!selected:hover { background: #f4f4f4; }
QTabBar::tab:disabled { color: #8c8c8c; }
QFrame[role="statusbar"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a0a0a0, stop:0.3 #c0c0c0,
                              stop:0.6 #ffffff, stop:1 #a0a0a0);
}
QLabel[role="panel"] { color: black; border: 1px solid #909090; border-top-color: #707070; background: transparent; }
QLabel[role="panel"]:disabled { color: #8c8c8c; }
QTreeWidget { background: white; border: 1px solid #a0a0a0; }
QTreeWidget::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; }
QTreeWidget::item:selected { background: #3169c6; color: white; }
)";

}  // namespace

namespace {

// A desktop that changes its colours or fonts while the program runs (a dark theme chosen, a
// theme switched by the platform) gives the application a new palette or font. The style
// sheet's colours were resolved against the old palette, so the sheet is applied again; the
// boxes and dialogs keep the program's font, so it is given back. Both once the change settles.
class LookKeeper : public QObject {
 public:
  explicit LookKeeper(QApplication& app) : QObject(&app), app_(app) { app.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &app_) return false;
    if (event->type() == QEvent::ApplicationPaletteChange && !palettePending_) {
      palettePending_ = true;
      QTimer::singleShot(0, this, [this] {
        palettePending_ = false;
        app_.setStyleSheet(app_.styleSheet());
      });
    } else if (event->type() == QEvent::ApplicationFontChange && !fontPending_) {
      fontPending_ = true;
      QTimer::singleShot(0, this, [this] {
        if (QApplication::font() != CjkFont()) app_.setFont(CjkFont());
        fontPending_ = false;  // after: the change just made needs no answer
      });
    }
    return false;
  }

 private:
  QApplication& app_;
  bool palettePending_ = false;
  bool fontPending_ = false;
};

}  // namespace

void ApplyLook(QApplication& app) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setFont(CjkFont());
  app.setStyleSheet(QString::fromLatin1(kStyleSheet));
  new LookKeeper(app);
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}
