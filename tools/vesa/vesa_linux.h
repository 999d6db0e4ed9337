// The Linux side of vesa: the kernel's display devices and the X server.
#pragma once
#include <stdio.h>

#include <string>

namespace vesa {

// VESA_SYS_ROOT (for tests: a folder laid out as /sys), else "/sys".
std::string SysRoot();
// VESA_PCI_IDS, else the first pci.ids of the usual places; empty if none.
std::string PciIdsPath();

struct PciNames {
    std::string vendor, device, subsystem;  // empty when not listed
};
// Names of a device (ids as numbers) from a pci.ids file.
PciNames LookUpPci(const std::string& ids_path, unsigned vendor, unsigned device, unsigned sub_vendor,
                   unsigned sub_device);

// "Display devices" lines: every DRM card under root/class/drm with its PCI
// names (numbers when no pci.ids lists them), driver and outputs.
void DescribeDrmDevices(FILE* out, const std::string& root, const std::string& ids_path);

// "X server" lines, or one line saying that none answers.
void DescribeXServer(FILE* out);

}  // namespace vesa
