#pragma once
// A request to stop a running transfer at the next word boundary, safe to
// raise from a signal handler.

void RequestTransferStop();
bool TransferStopRequested();
void ClearTransferStop();
