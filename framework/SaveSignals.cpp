#include "framework/SaveSignals.h"

#include <csignal>

namespace fw {

void InstallSaveSignals() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace fw
