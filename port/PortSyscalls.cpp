// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/PortSyscalls.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define NORVIK_HAVE_PORT_IO 1
#endif

namespace {

int RealOpen(const char* path, int flags) { return ::open(path, flags); }
int RealIoctl(int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }
int RealClose(int fd) { return ::close(fd); }

#ifdef NORVIK_HAVE_PORT_IO
int RealIoperm(unsigned long from, unsigned long num, int turnOn) { return ::ioperm(from, num, turnOn); }
void RealOutb(unsigned char value, unsigned short port) { ::outb(value, port); }
unsigned char RealInb(unsigned short port) { return ::inb(port); }
#else
int RealIoperm(unsigned long, unsigned long, int)
{
    errno = ENOSYS;
    return -1;
}
// Never reached: no device is built without a successful Ioperm.
void RealOutb(unsigned char, unsigned short) {}
unsigned char RealInb(unsigned short) { return 0; }
#endif

// The kernel's own calls. Direct I/O (ioperm/outb/inb) exists only on x86;
// elsewhere Ioperm fails with ENOSYS.
// Constant-initialised: the application object loads the port during static
// construction, possibly before this file's dynamic initialisers have run.
constinit PortSyscalls g_calls{RealOpen, RealIoctl, RealClose, RealIoperm, RealOutb, RealInb};

} // namespace

const PortSyscalls& Sys() { return g_calls; }

PortSyscalls SetPortSyscalls(const PortSyscalls& calls)
{
    const PortSyscalls previous = g_calls;
    g_calls = calls;
    return previous;
}
