// The program's start and end around its main window.
#include "app/Process.h"

#include "app/Unit_Tamiro.h"
#include "app/Unit_Var.h"

TamiroProcess::TamiroProcess(Backend& backend, const std::string& programDir, StartKind kind) {
  // Shared globals are reset before the application exists, so every new TamiroProcess, as in
  // tests, starts from a fresh process's state.
  ResetUnitVar();
  ResetUnit_Tamiro();
  ResetSession(kind);
  app_ = std::make_unique<TApplication>(backend);
  app_->Title = kApplicationTitle;
  app_->ProgramDir = programDir;
}

TamiroProcess::~TamiroProcess() {
  // The window goes before app_, because DropWindow reads app_->MainForm.
  DropWindow();
  app_.reset();
}

TFrm_Tamiro& TamiroProcess::StartWindow(const std::function<void(TFrm_Tamiro&)>& beforeCreate) {
  // Any earlier window is freed without its OnDestroy.
  DropWindow();
  window_ = Frm_Tamiro = new TFrm_Tamiro();
  app_->MainForm = window_;
  if (beforeCreate) beforeCreate(*window_);
  window_->Create();
  return *window_;
}

void TamiroProcess::EndWindow() {
  if (!window_) return;
  // OnDestroy runs while the window and its tray icon still exist.
  window_->Destroy();
  window_->TrayIcon1->SetVisible(false);
  DropWindow();
}

void TamiroProcess::DropWindow() {
  // MainForm is cleared only when it still names this window.
  if (app_ && app_->MainForm == window_) app_->MainForm = nullptr;
  delete window_;
  window_ = nullptr;
  Frm_Tamiro = nullptr;
}
