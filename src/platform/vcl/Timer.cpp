// Window timers: the backend measures the period, the timer runs the handler.
#include "platform/vcl/Timer.h"

#include "platform/vcl/Application.h"

TTimer::TTimer(TComponent* owner, std::string name, int interval) : TComponent(owner, std::move(name)) {
  SetInterval(interval);
}

TTimer::~TTimer() {
  // Tells the backend this timer is going, so it stops measuring its period.
  if (Application) Application->GetBackend().TimerDestroyed(*this);
}

void TTimer::SetInterval(int interval) {
  // Negative intervals become 0, which Fire treats as stopped; an unchanged value returns before
  // Changed, so the backend hears only real changes.
  if (interval < 0) interval = 0;
  if (interval == interval_) return;
  interval_ = interval;
  Changed();
}

void TTimer::SetClockAligned(bool aligned) {
  if (aligned == clockAligned_) return;
  clockAligned_ = aligned;
  Changed();
}

void TTimer::Changed() {
  if (Application) Application->GetBackend().TimerChanged(*this);
}

void TTimer::Fire() {
  if (interval_ <= 0 || !OnTimer) return;
  // The handler runs inside Application->Guard, and only while the interval is positive.
  Application->Guard([this] { OnTimer(this); });
}
