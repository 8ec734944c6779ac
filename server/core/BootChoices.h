#pragma once

#include "device/DeviceDescriptor.h"

#include <string>
#include <vector>

namespace qvx::server {

// The entries of the boot dialog's port selector. Item 0 is always a heading
// that can be shown but never chosen; then the analyzers found, each as
// description, " S/N:" and serial number, or the four offline models.
struct BootChoices {
    std::vector<std::string> items;
    std::size_t analyzers = 0; // items 1..analyzers are the finder's devices, the rest offline models

    // After a search: the analyzers, or, with none, the offline models.
    static BootChoices ForSearch(const std::vector<device::DeviceDescriptor>& devices);
    // After a failed firmware transfer: the analyzers again (a retry starts
    // the image anew), and the offline models beside them.
    static BootChoices AfterFailedTransfer(const std::vector<device::DeviceDescriptor>& devices);
    // After a transfer that ended but left the firmware unloaded: offline only.
    static BootChoices AfterUnloadedFirmware();

    // What item `index` stands for.
    enum class Kind { Heading, Analyzer, Offline };
    Kind KindOf(std::size_t index) const;
    // The analyzer's index in the finder's list (Kind Analyzer).
    std::size_t AnalyzerIndex(std::size_t index) const { return index - 1; }
    // The descriptor of an offline item: its model, serial number "QVX00000".
    device::DeviceDescriptor OfflineDevice(std::size_t index) const;
};

} // namespace qvx::server
