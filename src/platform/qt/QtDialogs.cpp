// Message boxes and file dialogs.
#include "platform/qt/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/qt/QtConvert.h"
#include "platform/vcl/Dialogs.h"

namespace {

// Only the icon bits decide; any other value gives no icon.
QMessageBox::Icon IconOf(int flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Only the button-type bits decide; anything else gives a single Ok button.
QMessageBox::StandardButtons ButtonsOf(int flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

// Set by hand as well, so no English word shows even where the translations are missing.
void NameButtons(QMessageBox& box) {
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } names[] = {{QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"},
               {QMessageBox::Cancel, "取消"}};
  // Buttons the box lacks are passed over.
  for (const auto& name : names)
    if (QAbstractButton* b = box.button(name.button)) b->setText(QString::fromUtf8(name.text));
}

// Qt's Chinese catalogue of this release leaves these file-dialog words in English.
class MissingTranslations : public QTranslator {
 public:
  explicit MissingTranslations(QObject* parent) : QTranslator(parent) {}
  // Its words come from the table below, not from a loaded file, so it never reports itself empty.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    static const struct {
      const char* context;
      const char* source;
      const char* text;
    } words[] = {{"QAbstractFileIconProvider", "Folder", "文件夹"},
                 {"QAbstractFileIconProvider", "Drive", "驱动器"},
                 {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
                 {"QAbstractFileIconProvider", "Unknown", "未知"}};
    // Both context and source must match exactly; the disambiguation and the count are ignored.
    for (const auto& word : words)
      if (std::strcmp(context, word.context) == 0 && std::strcmp(source, word.source) == 0)
        return QString::fromUtf8(word.text);
    return QString();  // the next catalogue answers
  }
};

}  // namespace

int ShowMessageBox(const MessageBoxRequest& request, QWidget* owner) {
  // Plain text, so the message is never read as rich text; the box is window-modal only when an
  // owner is given.
  QMessageBox box(IconOf(request.Flags), ToQ(request.Caption), ToQ(request.Text), ButtonsOf(request.Flags), owner);
  box.setTextFormat(Qt::PlainText);
  box.setObjectName(QStringLiteral("MessageBox"));
  NameButtons(box);
  if (owner) box.setWindowModality(Qt::WindowModal);
  // Yes, No and Cancel map to their own answers; any other result gives IDOK.
  switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
  }
}

bool RunFileDialog(TFileDialog& dialog, QWidget* owner) {
  QFileDialog box(owner);
  // Qt's own dialog is used, so the options and titles set below apply.
  box.setOption(QFileDialog::DontUseNativeDialog, true);
  // The list shows each filter's own description, as the program wrote it; the patterns that
  // Qt needs beside it stay out of sight.
  box.setOption(QFileDialog::HideNameFilterDetails, true);
  box.setNameFilters(ToQtFilter(dialog.Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
  QString before = ToQ(dialog.FileName);
  QString folder = ToQ(dialog.InitialDir);
  if (folder.isEmpty() && !before.isEmpty()) folder = QFileInfo(before).absolutePath();
  if (!folder.isEmpty()) box.setDirectory(folder);
  if (dialog.Kind() == FileDialogKind::Save) {
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite, true);
    box.setWindowTitle(QString::fromUtf8("另存为"));
  } else {
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setWindowTitle(QString::fromUtf8("打开"));
  }
  if (!before.isEmpty()) box.selectFile(QFileInfo(before).fileName());
  // On cancel or an empty selection FileName is left unchanged; otherwise it gets the first
  // selected path.
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = FromQ(box.selectedFiles().constFirst());
  return true;
}

void InstallChineseTranslations() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // A catalogue that fails to load is deleted instead of installed; one that loads is owned by
  // qApp.
  for (const char* name : {"qtbase_zh_CN"}) {
    auto* translator = new QTranslator(qApp);
    if (translator->load(QString::fromLatin1(name), folder))
      QCoreApplication::installTranslator(translator);
    else
      delete translator;
  }
  // Installed last, so Qt asks it first, as translators are searched from the latest installed;
  // its empty answer passes the question on to qtbase_zh_CN.
  QCoreApplication::installTranslator(new MissingTranslations(qApp));
}

void WithChineseSystemLocale(const std::function<void()>& start) {
  // Qt reads these once, when its system locale is first asked for.
  const char* const names[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LANG", "LANGUAGE"};
  std::optional<std::string> saved[std::size(names)];
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (const char* value = std::getenv(names[i])) saved[i] = value;
  // LC_ALL overrides the other LC_ variables and LANG, and LANGUAGE sets the message languages;
  // all seven are saved anyway so each is put back as it was.
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  setenv("LANGUAGE", "zh_CN", 1);
  // start runs, and the system locale is asked for once right after it, while the borrowed values
  // are still set.
  start();
  (void)QLocale::system();
  // Each variable gets its saved value back, or is removed if it had none.
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  std::setlocale(LC_ALL, "");  // the application set it from the borrowed variables
}
