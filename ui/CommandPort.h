#pragma once
// The port device the document's commands drive: the one the application
// claimed at start-up, or a test's. Bound for a scope; the device it
// replaced comes back after it.

#include "port/PortDevice.h"

class CCommandPortBinding {
public:
    explicit CCommandPortBinding(CPortDevice* device);
    ~CCommandPortBinding();
    CCommandPortBinding(const CCommandPortBinding&) = delete;
    CCommandPortBinding& operator=(const CCommandPortBinding&) = delete;

private:
    CPortDevice* m_previous;
};

// The device bound, or null when there is none.
CPortDevice* CommandPort();
