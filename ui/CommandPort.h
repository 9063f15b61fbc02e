#pragma once
// The port device the document's commands drive: the one the application
// claimed at start-up, or a test's. Bound for a scope; the device it
// replaced comes back after it.

#include "port/PortDevice.h"

#include <string>

class CCommandPortBinding {
public:
    // `name` as the user chose the port ("/dev/parport0", "sim:...").
    explicit CCommandPortBinding(CPortDevice* device, std::string name = "the port");
    ~CCommandPortBinding();
    CCommandPortBinding(const CCommandPortBinding&) = delete;
    CCommandPortBinding& operator=(const CCommandPortBinding&) = delete;

private:
    CPortDevice* m_previousDevice;
    std::string m_previousName;
};

// The device bound, or null when there is none, and its name.
CPortDevice* CommandPort();
const std::string& CommandPortName();
