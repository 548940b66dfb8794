// The application: its loop, its boxes, the default error report and the clock it reads.
#include "platform/vcl/Application.h"

#include <cmath>

#include "platform/vcl/Dialogs.h"

// Holds the one process-wide application, which the constructor publishes in the global
// Application and which forwards message boxes, the loop, quitting, minimizing and the clock to
// its Backend. Now, Date and Time read the global, so a TApplication must exist before they are
// called. Errors from guarded work end up in an error box owned by MainForm.
TApplication* Application = nullptr;

TApplication::TApplication(Backend& backend) : backend_(backend) { Application = this; }

// Clears the global only while it still points here, so destroying another instance leaves a newer
// one published.
TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

int TApplication::MessageBox(TForm* owner, const std::string& text, const std::string& caption, int flags) {
  return backend_.MessageBox(MessageBoxRequest{owner, text, caption, flags});
}

void TApplication::ShowException(const std::exception& error) {
  MessageBox(MainForm, error.what(), Title, MB_OK | MB_ICONERROR);
}

void TApplication::Guard(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::Run() { backend_.Run(); }
void TApplication::Terminate() {
  terminated_ = true;
  backend_.Quit();
}

void TApplication::Minimize(bool hideTaskbarButton) {
  minimized_ = true;
  backend_.MinimizeApp(hideTaskbarButton);
}

void TApplication::Restore() {
  minimized_ = false;
  backend_.RestoreApp();
}

void TApplication::UserMinimized() {
  // Ignored while already minimized; when the tray has set OnMinimize, that handler decides and
  // minimized_ is left as it was.
  IfUserCanAct([this] {
    if (OnMinimize)
      OnMinimize();
    else
      minimized_ = true;
  });
}

TDateTime Now() { return Application->Now(); }
// Whole days are the integer part of the value: a Now() of 45000.75 gives Date 45000 and Time
// 0.75.
TDateTime Date() { return std::floor(Application->Now()); }
TDateTime Time() {
  TDateTime now = Application->Now();
  return now - std::floor(now);
}
