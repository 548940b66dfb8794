// The application: the one object that runs the program's loop, shows its boxes and reports
// the errors its handlers do not catch. Controls, timers and dialogs reach it through the
// global `Application` without knowing the form.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Backend.h"
#include "platform/vcl/Component.h"

class TForm;

class TApplication : public TUserTarget {
 public:
  explicit TApplication(Backend& backend);
  ~TApplication();

  Backend& GetBackend() { return backend_; }
  std::string Title;
  TForm* MainForm = nullptr;
  // The folder of the program file, ending in "/".
  std::string ProgramDir;

  TDateTime Now() { return backend_.Now(); }
  int MessageBox(TForm* owner, const std::string& text, const std::string& caption, int flags);
  // The default exception report: the error's text, the title, the error icon.
  void ShowException(const std::exception& error);
  // Runs the work and reports any error it raises.
  void Guard(const std::function<void()>& work);

  void Run();
  // Ends the message loop. From then on Terminated() holds, so that a wait in progress (a
  // network request) gives up instead of holding the program open.
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ProcessMessages() { backend_.ProcessMessages(); }

  // Hidden to the tray (or, without one, an ordinary minimized window).
  bool Minimized() const { return minimized_; }
  void Minimize(bool hideTaskbarButton);
  void Restore();
  // The user minimized the window through its frame or the taskbar.
  void UserMinimized();
  // The user can minimize only a window that is up.
  bool UserCanAct() const override { return !minimized_; }
  // Set by the tray icon, which takes over minimizing.
  std::function<void()> OnMinimize;

 private:
  Backend& backend_;
  bool minimized_ = false;
  bool terminated_ = false;
};

// The one application of the process (as the platform's global is).
extern TApplication* Application;

// The current moment, the date alone and the time of day alone, from the backend's clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
