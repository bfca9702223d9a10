/*
 * Plays one FunctionFS function of a configfs USB gadget for the host's usbhid driver. Create
 * builds the gadget tree, mounts FunctionFS, writes the function's descriptors to ep0 and starts
 * Answer on its own thread. Answer serves the control requests on ep0: report descriptors from the
 * two byte tables, and SET_REPORT and GET_REPORT of feature report 7 forwarded to the HidHandle
 * under mutex_. The atomics that the header's setters change are read by Answer on the next
 * request, so a test can inject unplugs, stalls and short answers while the gadget is bound.
 */
#include "UsbGadgetKeyboard.h"

#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Interface 0: the boot keyboard's report (no report id).
const uint8_t kBootKeyboard[] = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25,
    0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x19, 0x00, 0x2A, 0xFF, 0x00, 0x81, 0x00, 0xC0,
};
// Interface 1: media keys (report 2), system keys (report 3), the vendor command channel
// (feature report 7, seven data bytes).
const uint8_t kVendorInterface[] = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x19, 0x00,
    0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0, 0x05, 0x01, 0x09, 0x80, 0xA1,
    0x01, 0x85, 0x03, 0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x03,
    0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xC0, 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
    0x07, 0x09, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x07, 0xB1, 0x02, 0xC0,
};

constexpr uint8_t kGetDescriptor = 0x06, kGetReport = 0x01, kSetReport = 0x09;
constexpr uint16_t kFeature7 = 0x0307;
// One report-id byte plus the seven data bytes of report 7.
constexpr size_t kFeatureSize = 8;

// Packed so that the struct bytes are the descriptor bytes; the fields add up to 1+1+2+1+1+1+2 =
// 9, the bLength it declares.
struct __attribute__((packed)) HidClassDescriptor {
    uint8_t bLength = 9, bDescriptorType = 0x21;
    uint16_t bcdHID = 0x0111;
    uint8_t bCountryCode = 0, bNumDescriptors = 1, bReportType = 0x22;
    uint16_t wReportLength;
};
// Interface, HID class descriptor, then endpoint, in the order the host parses them for each
// interface.
struct __attribute__((packed)) HidInterface {
    usb_interface_descriptor intf;
    HidClassDescriptor hid;
    usb_endpoint_descriptor_no_audio ep;
};
struct __attribute__((packed)) OneSpeed {
    HidInterface keyboard, vendor;
};
// The FunctionFS v2 blob: head, then one count per speed flag set in the head, then the
// descriptors of each speed.
struct __attribute__((packed)) Descriptors {
    usb_functionfs_descs_head_v2 head;
    uint32_t fsCount, hsCount;
    OneSpeed fs, hs;
};

// One interrupt IN endpoint per interface, with address number+1: interface 0 gets endpoint 1 and
// interface 1 gets endpoint 2. Only the boot interface gets subclass and protocol 1.
HidInterface Interface(uint8_t number, bool boot, uint16_t reportLength, uint8_t interval) {
    HidInterface i{};
    i.intf = {USB_DT_INTERFACE_SIZE,
              USB_DT_INTERFACE,
              number,
              0,
              1,
              USB_CLASS_HID,
              static_cast<uint8_t>(boot ? 1 : 0),
              static_cast<uint8_t>(boot ? 1 : 0),
              0};
    i.hid.wReportLength = reportLength;
    i.ep = {USB_DT_ENDPOINT_SIZE,
            USB_DT_ENDPOINT,
            static_cast<uint8_t>((number + 1) | USB_DIR_IN),
            USB_ENDPOINT_XFER_INT,
            8,
            interval};
    return i;
}

OneSpeed Speed(uint8_t interval) {
    return {Interface(0, true, sizeof kBootKeyboard, interval),
            Interface(1, false, sizeof kVendorInterface, interval)};
}

}  // namespace

// Builds paths only; nothing touches the system until Create. For example, controller 1 gives
// "kbd1", "dummy_udc.1", "ffs.kbd1" and "/dev/ffs-kbd1".
UsbGadgetKeyboard::UsbGadgetKeyboard(HidHandle& commandInterface, std::string serial,
                                     int controller)
    : commandInterface_(commandInterface),
      serial_(std::move(serial)),
      name_("kbd" + std::to_string(controller)),
      controller_("dummy_udc." + std::to_string(controller)),
      function_("ffs." + name_),
      gadget_("/sys/kernel/config/usb_gadget/" + name_),
      mountPoint_("/dev/ffs-" + name_) {}

UsbGadgetKeyboard::~UsbGadgetKeyboard() {
    Unplug();
    // Answer polls with a 100 ms timeout, so it sees stop_ and returns within about that long; ep0
    // is closed only after the join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (ep0_ >= 0) close(ep0_);
    // Teardown runs in reverse order of Create: the config link before the function directory, and
    // children before parents. Failures are ignored, so a half-made gadget is still cleared.
    umount(mountPoint_.c_str());
    unlink((gadget_ + "/configs/c.1/" + function_).c_str());
    rmdir((gadget_ + "/configs/c.1/strings/0x409").c_str());
    rmdir((gadget_ + "/configs/c.1").c_str());
    rmdir((gadget_ + "/functions/" + function_).c_str());
    rmdir((gadget_ + "/strings/0x409").c_str());
    rmdir(gadget_.c_str());
}

// The flush makes the write reach the configfs attribute, so a rejected value shows in the stream
// state that is returned.
bool UsbGadgetKeyboard::WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path);
    f << text;
    f.flush();
    return static_cast<bool>(f);
}

std::string UsbGadgetKeyboard::Create() {
    // EBUSY, like EEXIST below, lets Create run on a system where the mount or directories are
    // already in place.
    if (mount("none", "/sys/kernel/config", "configfs", 0, nullptr) != 0 && errno != EBUSY)
        return std::string("mount configfs: ") + std::strerror(errno);
    for (const std::string& dir :
         {gadget_, gadget_ + "/strings/0x409", gadget_ + "/configs/c.1",
          gadget_ + "/configs/c.1/strings/0x409", gadget_ + "/functions/" + function_})
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return "mkdir " + dir + ": " + std::strerror(errno);
    const std::pair<std::string, std::string> files[] = {
        {"idVendor", "0x1a2c"},
        {"idProduct", "0x9c01"},
        {"bcdDevice", "0x0100"},
        {"bcdUSB", "0x0200"},
        {"strings/0x409/serialnumber", serial_},
        {"strings/0x409/manufacturer", "kbdconf test"},
        {"strings/0x409/product", "Gaming Keyboard"},
        {"configs/c.1/strings/0x409/configuration", "keyboard"},
        {"configs/c.1/MaxPower", "100"},
    };
    for (const auto& [name, value] : files)
        if (!WriteFile(gadget_ + "/" + name, value)) return "write " + name;
    const std::string link = gadget_ + "/configs/c.1/" + function_;
    if (symlink((gadget_ + "/functions/" + function_).c_str(), link.c_str()) != 0 &&
        errno != EEXIST)
        return std::string("link the function: ") + std::strerror(errno);
    // The result is unchecked because an existing directory is fine; a missing one makes the mount
    // below fail.
    mkdir(mountPoint_.c_str(), 0755);
    // The mount source is the part of the function name after "ffs.", which FunctionFS matches to
    // the instance.
    if (mount(name_.c_str(), mountPoint_.c_str(), "functionfs", 0, nullptr) != 0)
        return std::string("mount functionfs: ") + std::strerror(errno);
    ep0_ = open((mountPoint_ + "/ep0").c_str(), O_RDWR | O_CLOEXEC);
    if (ep0_ < 0) return std::string("open ep0: ") + std::strerror(errno);

    // Zero-initialised, so the unset fields and padding-free bytes are all defined.
    Descriptors d{};
    d.head = {FUNCTIONFS_DESCRIPTORS_MAGIC_V2, sizeof d,
              FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC};
    // Two interfaces times three descriptors each gives 6 per speed.
    d.fsCount = d.hsCount = 6;
    // Full speed polls at interval 10 and high speed at 4; the same tables are used otherwise.
    d.fs = Speed(10);
    d.hs = Speed(4);
    if (write(ep0_, &d, sizeof d) != static_cast<ssize_t>(sizeof d))
        return std::string("write the descriptors: ") + std::strerror(errno);
    // No strings and no languages; ep0 only takes setup requests once both blobs are written.
    const usb_functionfs_strings_head strings{FUNCTIONFS_STRINGS_MAGIC, sizeof strings, 0, 0};
    if (write(ep0_, &strings, sizeof strings) != static_cast<ssize_t>(sizeof strings))
        return std::string("write the strings: ") + std::strerror(errno);
    // The thread is started only after every step succeeded, so a failed Create leaves no thread
    // to join.
    thread_ = std::thread([this] { Answer(); });
    return {};
}

// Writing the controller's name into UDC binds the gadget, which the host sees as a plug.
bool UsbGadgetKeyboard::Plug() { return WriteFile(gadget_ + "/UDC", controller_); }

bool UsbGadgetKeyboard::SetSerial(const std::string& serial) {
    serial_ = serial;
    return WriteFile(gadget_ + "/strings/0x409/serialnumber", serial);
}

// An empty UDC means the gadget is already unbound, and that counts as success without a write.
// Both the destructor and Answer's detached thread call this method.
bool UsbGadgetKeyboard::Unplug() {
    std::ifstream in(gadget_ + "/UDC");
    std::string bound;
    std::getline(in, bound);
    return bound.empty() || WriteFile(gadget_ + "/UDC", "\n");
}

void UsbGadgetKeyboard::Answer() {
    // A read answers an OUT request (its data, or the status of one without data); on an IN
    // request it stalls. A write answers an IN request.
    auto stall = [this](const usb_ctrlrequest& r) {
        if (r.bRequestType & USB_DIR_IN)
            (void)!read(ep0_, nullptr, 0);
        else
            (void)!write(ep0_, nullptr, 0);
    };
    while (!stop_) {
        pollfd p{ep0_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        // Up to four events per read; only whole events are walked.
        usb_functionfs_event events[4];
        const ssize_t n = read(ep0_, events, sizeof events);
        if (n <= 0) continue;
        for (size_t e = 0; e < static_cast<size_t>(n) / sizeof events[0]; ++e) {
            // Bind, enable, suspend and the other event types need no answer here.
            if (events[e].type != FUNCTIONFS_SETUP) continue;
            const usb_ctrlrequest& r = events[e].u.setup;
            const uint16_t value = r.wValue, index = r.wIndex, length = r.wLength;
            if (r.bRequestType == (USB_DIR_IN | USB_RECIP_INTERFACE) &&
                r.bRequest == kGetDescriptor && (value >> 8) == 0x22) {
                // Index 0 selects the boot table and any other index the vendor table. The answer
                // is cut to wLength because the host may ask for fewer bytes first.
                const uint8_t* desc = index == 0 ? kBootKeyboard : kVendorInterface;
                const size_t size = index == 0 ? sizeof kBootKeyboard : sizeof kVendorInterface;
                (void)!write(ep0_, desc, std::min<size_t>(size, length));
            } else if (r.bRequestType == 0x21 && r.bRequest == kSetReport) {
                uint8_t data[64] = {};
                // Only a SET_REPORT of exactly 8 bytes of report 7 to interface 1 is counted and
                // forwarded.
                if (index == 1 && value == kFeature7 && length == kFeatureSize) {
                    // The count includes stalled and unplugged sets. For example, after setCount()
                    // is 5, UnplugAtSet(6) acts on the very next set.
                    const int set = ++sets_;
                    if (stallFrom_ >= 0 && set >= stallFrom_) {
                        stall(r);
                        continue;
                    }
                    if (set == unplugAt_) {
                        // The cable goes before the report arrives; unbinding waits for nothing of ours.
                        std::thread([this] { Unplug(); }).detach();
                        continue;
                    }
                    // The data stage first; its status goes back only once the firmware has taken it.
                    if (read(ep0_, data, kFeatureSize) != static_cast<ssize_t>(kFeatureSize))
                        continue;
                    // The same lock that tests take through mutex() before they read the firmware.
                    std::lock_guard<std::mutex> lock(mutex_);
                    commandInterface_.SendFeatureReport(data, kFeatureSize);
                } else if (length <= sizeof data) {
                    (void)!read(ep0_, data, length);  // the boot keyboard's LEDs and the like
                } else {
                    // A data stage longer than the 64-byte buffer cannot be read whole, so it is
                    // refused.
                    stall(r);
                }
            } else if (r.bRequestType == 0xA1 && r.bRequest == kGetReport && index == 1 &&
                       value == kFeature7 && length >= kFeatureSize) {
                // The first byte is preset to report id 7 and the rest is zeroed before the
                // firmware fills it.
                uint8_t data[kFeatureSize] = {7};
                int got;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    got = commandInterface_.GetFeatureReport(data, kFeatureSize);
                }
                // With shortGets_ set, 4 of the 8 bytes are sent; any answer from the firmware
                // other than 8 bytes is stalled.
                if (got == static_cast<int>(kFeatureSize))
                    (void)!write(ep0_, data, shortGets_ ? kFeatureSize / 2 : kFeatureSize);
                else
                    stall(r);
            } else if (!(r.bRequestType & USB_DIR_IN) && length == 0) {
                (void)!read(ep0_, nullptr, 0);  // SET_IDLE, SET_PROTOCOL
            } else {
                // Any IN request not matched above, and any OUT request with a data stage that is
                // not SET_REPORT, is refused.
                stall(r);
            }
        }
    }
}
