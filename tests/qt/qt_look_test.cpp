// The window on other desktops: every caption readable under a dark or high-contrast palette,
// set before the window is built or after, and the program's fonts whatever the desktop sets.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "QtFixture.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtFrame.h"
#include "platform/qt/QtStyle.h"
#include "platform/vcl/Dialogs.h"

namespace {

// WCAG's relative luminance and contrast ratio.
double Luminance(QRgb rgb) {
  auto channel = [](int value) {
    double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}
double Contrast(QRgb a, QRgb b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a caption shows: its glyphs' core colour and the contrast of that colour with its background.
struct Ink {
  int pixels = 0;
  QRgb core = 0;
  double contrast = 0;
};

// The caption's pixels are those that change when its text is drawn transparent; the rest of
// the picture (frames, gradients, a check box's mark) stays.
Ink InkOf(QWidget* widget, const QString& transparentSheet, QRect area) {
  QWidget* window = widget->window();
  area.moveTopLeft(widget->mapTo(window, area.topLeft()));
  QImage shown = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  QString sheet = widget->styleSheet();
  widget->setStyleSheet(transparentSheet);
  QImage behind = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  widget->setStyleSheet(sheet);
  Ink ink;
  double strongest = 0;  // the glyphs' core: the pixel that stands out most from what is behind it
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) != behind.pixel(x, y)) {
        ++ink.pixels;
        if (double c = Contrast(shown.pixel(x, y), behind.pixel(x, y)); c > strongest)
          strongest = c, ink.core = shown.pixel(x, y);
      }
  // Its background: the colour behind most of its pixels (a frame's line may cross a caption).
  std::map<QRgb, int> behindColours;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) != behind.pixel(x, y)) ++behindColours[behind.pixel(x, y)];
  auto background = std::max_element(behindColours.begin(), behindColours.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  if (background != behindColours.end()) ink.contrast = Contrast(ink.core, background->first);
  return ink;
}

// A dark desktop as the GTK theme's dark variant gives it, and a high-contrast one.
QPalette DarkPalette() {
  QPalette p(QColor("#eeeeec"), QColor("#353535"), QColor("#4a4a4a"), QColor("#1e1e1e"), QColor("#2a2a2a"),
             QColor("#eeeeec"), Qt::white, QColor("#2d2d2d"), QColor("#353535"));
  p.setColor(QPalette::Highlight, QColor("#15539e"));
  p.setColor(QPalette::HighlightedText, Qt::white);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor("#919190"));
  return p;
}
QPalette HighContrastPalette() {
  QPalette p(Qt::white, Qt::black, QColor("#c0c0c0"), QColor("#808080"), QColor("#a0a0a0"), Qt::white, Qt::yellow,
             Qt::black, Qt::black);
  p.setColor(QPalette::Highlight, QColor("#00ffff"));
  p.setColor(QPalette::HighlightedText, Qt::black);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor("#a0a0a0"));
  return p;
}
QPalette DefaultPalette() { return QApplication::style()->standardPalette(); }

// The application's palette for the test, given back after it.
class ScopedPalette {
 public:
  ScopedPalette() : saved_(QApplication::palette()) {}
  ~ScopedPalette() { QApplication::setPalette(saved_); }
  ScopedPalette(const ScopedPalette&) = delete;
  ScopedPalette& operator=(const ScopedPalette&) = delete;

 private:
  QPalette saved_;
};

enum class When { BeforeTheWindow, AfterTheWindow };

struct Desktop {
  const char* name;
  QPalette (*palette)();
  When when;
};
void PrintTo(const Desktop& desktop, std::ostream* os) { *os << desktop.name; }

}  // namespace

class QtLookTest : public QtTest, public ::testing::WithParamInterface<Desktop> {
 protected:
  // Checks one caption: enabled, it stands out at least 4.5 : 1 from what lies behind it;
  // disabled on a skinned face, it is drawn as on the default desktop (checked at the end of
  // the walk, ExpectGreyedAsOnTheDefaultDesktop).
  void ExpectReadable(const QString& what, QWidget* widget, const QString& transparentSheet, QRect area,
                      bool skinnedFace) {
    SCOPED_TRACE(what.toStdString());
    Ink ink = InkOf(widget, transparentSheet, area);
    ASSERT_GT(ink.pixels, 8) << "no caption drawn";
    if (widget->isEnabled()) {
      EXPECT_GE(ink.contrast, 4.5) << "core " << QColor(ink.core).name().toStdString();
    } else if (skinnedFace) {
      greyed_.push_back({what, widget, transparentSheet, area, ink.core});
    }
    ++checked_;
  }

  void ExpectGreyedAsOnTheDefaultDesktop() {
    if (greyed_.empty()) return;
    QApplication::setPalette(DefaultPalette());
    QCoreApplication::processEvents();
    for (const auto& [what, widget, sheet, area, core] : greyed_) {
      SCOPED_TRACE(what.toStdString());
      EXPECT_EQ(QColor(InkOf(widget, sheet, area).core).name(), QColor(core).name()) << "disabled";
    }
    QApplication::setPalette(GetParam().palette());
    QCoreApplication::processEvents();
    greyed_.clear();
  }

  // Every caption of the controls in view: buttons, check boxes, radio buttons, plain labels,
  // group box titles; a control that holds a colour of its own keeps it and is left out.
  void ExpectEveryCaptionReadable(TFrm_Tamiro& f) {
    for (TControl* control : TabOrderList(f)) {
      QWidget* widget = Ui().WidgetOf(*control);
      if (!widget || !widget->isVisible() || control->Caption().empty() || !f.InView(*control)) continue;
      if (ToColor(control->FontColor())) continue;  // red, blue: the control's own colour
      if (auto* label = dynamic_cast<TLabel*>(control); label && label->IsLink()) continue;
      QString name = Q(control->Name());
      if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        ExpectReadable(name, box, "QGroupBox { color: transparent; }",
                       QRect(0, 0, box->width(), QFontMetrics(box->font()).height() + 2), false);
      } else if (qobject_cast<QPushButton*>(widget)) {
        ExpectReadable(name, widget, "QPushButton { color: transparent; }", widget->rect(), true);
      } else if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget)) {
        ExpectReadable(name, widget, "* { color: transparent; }", widget->rect(), false);
      }
    }
    // The tab captions and the status bar's panels.
    QTabBar* tabs = WidgetOf<QTabWidget>(*f.xz)->tabBar();
    if (f.InView(*f.xz)) {
      for (int i = 0; i < tabs->count(); ++i)
        ExpectReadable(tabs->tabText(i), tabs, "QTabBar::tab { color: transparent; }", tabs->tabRect(i), true);
    }
    for (QLabel* panel : WidgetOf<QWidget>(*f.sBar)->findChildren<QLabel*>())
      ExpectReadable(panel->objectName(), panel, "QLabel { color: transparent; }", panel->rect(), true);
    ExpectGreyedAsOnTheDefaultDesktop();
  }

  int checked_ = 0;
  std::vector<std::tuple<QString, QWidget*, QString, QRect, QRgb>> greyed_;
};

TEST_P(QtLookTest, EveryCaptionStandsOutFromWhatIsBehindIt) {
  ScopedPalette restore;
  if (GetParam().when == When::BeforeTheWindow) QApplication::setPalette(GetParam().palette());
  TFrm_Tamiro& f = StartMainWindow();
  if (GetParam().when == When::AfterTheWindow) QApplication::setPalette(GetParam().palette());
  QCoreApplication::processEvents();

  ExpectEveryCaptionReadable(f);  // folded
  f.Btn_Sz->UserClick();
  f.tx->UserToggle();  // the event's label comes into view
  for (int page = 0; page < static_cast<int>(f.xz->Pages().size()); ++page) {
    SCOPED_TRACE(f.xz->Pages()[page]->Caption());
    f.xz->UserSelectPage(page);
    QCoreApplication::processEvents();
    ExpectEveryCaptionReadable(f);
  }
  EXPECT_GT(checked_, 60);

  // A box's buttons are skinned as the window's are.
  bool measured = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QMessageBox* box = OpenBox();
    if (!box) return;
    poll.stop();
    QCoreApplication::processEvents();  // drawn as shown
    for (QAbstractButton* button : box->buttons())
      ExpectReadable(button->text(), button, "QPushButton { color: transparent; }", button->rect(), true);
    measured = true;
    box->done(QMessageBox::Yes);
  });
  poll.start(20);
  Application->MessageBox(&f, "现在闹钟为启动状态，确定要退出吗？", "确定退出", MB_YESNO | MB_ICONINFORMATION);
  EXPECT_TRUE(measured);
}

INSTANTIATE_TEST_SUITE_P(Desktops, QtLookTest,
                         ::testing::Values(Desktop{"Default", DefaultPalette, When::BeforeTheWindow},
                                           Desktop{"DarkBefore", DarkPalette, When::BeforeTheWindow},
                                           Desktop{"DarkAfter", DarkPalette, When::AfterTheWindow},
                                           Desktop{"HighContrastAfter", HighContrastPalette, When::AfterTheWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The application's font for the test, given back after it.
class ScopedFont {
 public:
  ScopedFont() : saved_(QApplication::font()) {}
  ~ScopedFont() { QApplication::setFont(saved_); }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  QFont saved_;
};

// A desktop's own font, wide and bold, as a platform theme may hand it out before or after start-up.
QFont DesktopFont() {
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPointSize(14);
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  return font;
}

}  // namespace

TEST_F(QtTest, TheProgramsFontsStayWhateverFontTheDesktopSets) {
  for (When when : {When::BeforeTheWindow, When::AfterTheWindow}) {
    SCOPED_TRACE(when == When::BeforeTheWindow ? "before the window" : "after the window");
    ScopedFont restore;
    if (when == When::BeforeTheWindow) QApplication::setFont(DesktopFont());
    TFrm_Tamiro& f = StartMainWindow();
    if (when == When::AfterTheWindow) QApplication::setFont(DesktopFont());
    QCoreApplication::processEvents();

    QList<QLabel*> panels = WidgetOf<QWidget>(*f.sBar)->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 2);
    for (QLabel* panel : panels) {
      SCOPED_TRACE(panel->objectName().toStdString());
      EXPECT_EQ(panel->font(), WindowFont());
      EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width())
          << "the whole text in its panel";
    }
    EXPECT_EQ(WidgetOf<QWidget>(*f.Btn_Sz)->font(), WindowFont());
    EXPECT_EQ(WidgetOf<QWidget>(*f.Memo_Log)->font(), PageFont());
    EXPECT_EQ(WidgetOf<QTabWidget>(*f.xz)->tabBar()->font(), PageFont());

    // A box, too, speaks in the program's font.
    QFont boxFont;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QMessageBox* box = OpenBox()) {
        poll.stop();
        boxFont = box->font();
        box->done(QMessageBox::Ok);
      }
    });
    poll.start(20);
    Application->MessageBox(&f, "闹钟响了，没有设定提醒事件．", "闹铃", MB_OK);
    EXPECT_EQ(boxFont, CjkFont());

  }
}

// Off X11 (here the offscreen platform, on Wayland the compositor's) nothing asks an X window
// manager for its frame: the window keeps the layout's frame width and is placed by it.
TEST_F(QtTest, OffX11NoWindowManagerIsAskedForItsFrame) {
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  EXPECT_EQ(DesktopFrameQuestion(Qt::Window).FrameWidth(), std::nullopt);
  TFrm_Tamiro& f = StartMainWindow();
  EXPECT_EQ(f.FrameWidth(), TForm::kFrameWidth);
  EXPECT_EQ(WindowOf(f)->width(), 534);
}

// Placed so low that unfolded it would pass the bottom of the screen's free area, the window
// moves up onto it; folded, it is back at its place.
TEST_F(QtTest, TheUnfoldedWindowMovesUpOntoTheScreenAndFoldsBackToItsPlace) {
  TFrm_Tamiro& f = StartMainWindow();
  QWidget* window = WindowOf(f);
  QRect area = window->screen()->availableGeometry();
  const int bottom = area.top() + area.height(), place = bottom - 443 + 40;
  auto settlesAt = [&](int top) { return RunUntil([&] { return window->pos().y() == top; }, 5000); };
  f.SetTop(place);
  EXPECT_TRUE(settlesAt(place));
  f.Btn_Sz->UserClick();
  EXPECT_EQ(f.Top(), bottom - 443);
  EXPECT_TRUE(settlesAt(bottom - 443)) << "the frame's top, where the backend puts it: " << window->pos().y();
  f.Btn_Sz->UserClick();
  EXPECT_TRUE(settlesAt(place)) << window->pos().y();
}
