#pragma once
// The signals that could end a program in the middle of a save.
//
// InstallSaveSignals, called as a program starts: SIGXFSZ is ignored, so a
// write past a file-size limit fails with EFBIG and the save reports it
// instead of the process dying with the user's work.

namespace fw {

void InstallSaveSignals();

} // namespace fw
