// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system calls the port devices make, gathered behind function pointers
// so a test can stand in for the kernel and check the exact sequence.
// Each returns what the real call returns and sets errno the same way.

#include "base/ScopedHook.h"

struct PortSyscalls {
    int (*Open)(const char* path, int flags);
    int (*Ioctl)(int fd, unsigned long request, void* arg);
    int (*Close)(int fd);
    int (*Ioperm)(unsigned long from, unsigned long num, int turnOn);
    void (*Outb)(unsigned char value, unsigned short port);
    unsigned char (*Inb)(unsigned short port);
};

// The calls in force: the real ones unless a guard has installed others.
const PortSyscalls& Sys();

// Installs `calls`; returns the ones it replaces.
PortSyscalls SetPortSyscalls(const PortSyscalls& calls);

// Installs calls for its lifetime and restores the previous ones after.
using CPortSyscallsGuard = fw::ScopedHook<SetPortSyscalls>;
