// File dialogs run through the backend.
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Application.h"

bool TFileDialog::Execute() { return Application->GetBackend().ExecuteFileDialog(*this); }
