// For tests only: a way into the update check between its verification of the updater and the
// start of that updater, where a racer would try to swap the file.
#pragma once

#include <functional>
#include <string>

// Runs after the updater's bytes have verified and before it is started, with the path of the
// file that was checked (beside the program, or the private copy of a download). Only a test
// program defines it (tests/update_release_test.cpp); in the program the weak reference stays
// unresolved, its address null, and the check has nothing to call.
extern std::function<void(const std::string& checkedPath)> UpdaterVerifiedHook __attribute__((weak));
