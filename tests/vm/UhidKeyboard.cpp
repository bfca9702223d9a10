/*
 * UhidKeyboard creates a virtual HID keyboard through /dev/uhid and forwards its command
 * feature-report traffic to another HidHandle. The constructor opens the uhid node and an eventfd.
 * Create sends a CREATE2 event with the report descriptor and starts Answer on a thread, which
 * replies to each set- and get-report request. The destructor wakes that thread through the
 * eventfd, joins it and closes the node. mutex_ guards sets_ and the calls into commandInterface_,
 * and SetReports returns a copy of sets_.
 */
#include "UhidKeyboard.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Three application collections, each with its own report id.
const uint8_t kReportDescriptor[] = {
    // Typing keys: report 1, eight modifier bits, a reserved byte, six key codes.
    0x05,
    0x01,
    0x09,
    0x06,
    0xA1,
    0x01,
    0x85,
    0x01,
    0x05,
    0x07,
    0x19,
    0xE0,
    0x29,
    0xE7,
    0x15,
    0x00,
    0x25,
    0x01,
    0x75,
    0x01,
    0x95,
    0x08,
    0x81,
    0x02,
    0x95,
    0x01,
    0x75,
    0x08,
    0x81,
    0x01,
    0x95,
    0x06,
    0x75,
    0x08,
    0x15,
    0x00,
    0x26,
    0xFF,
    0x00,
    0x19,
    0x00,
    0x2A,
    0xFF,
    0x00,
    0x81,
    0x00,
    0xC0,
    // Media keys: report 2, one 16-bit consumer usage.
    0x05,
    0x0C,
    0x09,
    0x01,
    0xA1,
    0x01,
    0x85,
    0x02,
    0x15,
    0x00,
    0x26,
    0xFF,
    0x03,
    0x19,
    0x00,
    0x2A,
    0xFF,
    0x03,
    0x75,
    0x10,
    0x95,
    0x01,
    0x81,
    0x00,
    0xC0,
    // Vendor command channel: feature report 7 with seven data bytes.
    0x06,
    0x00,
    0xFF,
    0x09,
    0x01,
    0xA1,
    0x01,
    0x85,
    0x07,
    0x09,
    0x02,
    0x15,
    0x00,
    0x26,
    0xFF,
    0x00,
    0x75,
    0x08,
    0x95,
    0x07,
    0xB1,
    0x02,
    0xC0,
};

// The report id byte plus the seven data bytes of the vendor feature report.
constexpr size_t kFeatureSize = 8;

}  // namespace

UhidKeyboard::UhidKeyboard(HidHandle& commandInterface, uint16_t productId)
    : commandInterface_(commandInterface), productId_(productId) {
    // If either call fails, the descriptor stays negative; Create and Destroy check only fd_ and
    // then return false.
    fd_ = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
}

UhidKeyboard::~UhidKeyboard() {
    // Writing 1 to the eventfd makes Answer's poll return and the loop exit; this happens only if
    // Create started the thread.
    if (thread_.joinable()) {
        const uint64_t one = 1;
        (void)!write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (fd_ >= 0) close(fd_);  // destroys the device if it still exists
    if (stopFd_ >= 0) close(stopFd_);
}

bool UhidKeyboard::Write(const void* event) {
    // uhid takes one whole uhid_event per write, so a short write counts as failure.
    return write(fd_, event, sizeof(uhid_event)) == static_cast<ssize_t>(sizeof(uhid_event));
}

bool UhidKeyboard::Create() {
    if (fd_ < 0) return false;
    // uhid_event holds a data buffer of UHID_DATA_MAX bytes, so it is kept off the stack;
    // make_unique value-initialises it, so every field not set below is zero.
    auto ev = std::make_unique<uhid_event>();
    ev->type = UHID_CREATE2;
    // Copying at most size - 1 bytes keeps the last byte zero from the value-initialisation, so
    // the name is always terminated.
    std::strncpy(reinterpret_cast<char*>(ev->u.create2.name), "kbdconf emulated keyboard",
                 sizeof ev->u.create2.name - 1);
    std::memcpy(ev->u.create2.rd_data, kReportDescriptor, sizeof kReportDescriptor);
    ev->u.create2.rd_size = sizeof kReportDescriptor;
    // hidapi lists USB, Bluetooth, I2C and SPI devices only; without a USB parent it then
    // reports no interface number, as for any virtual device.
    ev->u.create2.bus = BUS_USB;
    ev->u.create2.vendor = kVendorId;
    ev->u.create2.product = productId_;
    ev->u.create2.version = 0x0100;
    if (!Write(ev.get())) return false;
    // The answering thread starts once; a Create after Destroy reuses the thread that is already
    // running.
    if (!thread_.joinable()) thread_ = std::thread(&UhidKeyboard::Answer, this);
    return true;
}

bool UhidKeyboard::Destroy() {
    if (fd_ < 0) return false;
    auto ev = std::make_unique<uhid_event>();
    ev->type = UHID_DESTROY;
    // The answering thread keeps running, so the device can be created again.
    return Write(ev.get());
}

std::vector<std::vector<uint8_t>> UhidKeyboard::SetReports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sets_;
}

void UhidKeyboard::Answer() {
    auto in = std::make_unique<uhid_event>();
    auto out = std::make_unique<uhid_event>();
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop request is checked before reading, so a request that is still pending when
        // stopping is left unanswered.
        if (fds[1].revents) return;
        // Readiness without POLLIN, such as a hangup or error, ends the loop.
        if (!(fds[0].revents & POLLIN)) return;  // the uhid node went away
        if (read(fd_, in.get(), sizeof *in) <= 0) continue;

        std::memset(out.get(), 0, sizeof *out);
        if (in->type == UHID_SET_REPORT) {
            const uhid_set_report_req& req = in->u.set_report;
            out->type = UHID_SET_REPORT_REPLY;
            // The reply echoes the request id, by which the kernel pairs it with the waiting
            // request.
            out->u.set_report_reply.id = req.id;
            bool ok = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Every set is recorded, whatever its type or number. Only a feature report with
                // kReportId reaches the command interface, and it succeeds only if exactly
                // kFeatureSize bytes were reported moved; anything else is answered with EIO.
                sets_.emplace_back(req.data, req.data + std::min<size_t>(req.size, UHID_DATA_MAX));
                if (req.rtype == UHID_FEATURE_REPORT && req.rnum == kReportId)
                    ok = commandInterface_.SendFeatureReport(req.data, req.size) ==
                         static_cast<int>(kFeatureSize);
            }
            out->u.set_report_reply.err = ok ? 0 : EIO;
            Write(out.get());
        } else if (in->type == UHID_GET_REPORT) {
            const uhid_get_report_req& req = in->u.get_report;
            out->type = UHID_GET_REPORT_REPLY;
            out->u.get_report_reply.id = req.id;
            // Counted for every get request, including those answered with EIO.
            ++gets_;
            bool ok = false;
            if (req.rtype == UHID_FEATURE_REPORT && req.rnum == kReportId) {
                // The buffer starts with the report id and zeros, as a hidraw get-feature call
                // passes it, and the command interface fills the rest.
                uint8_t report[kFeatureSize] = {kReportId};
                std::lock_guard<std::mutex> lock(mutex_);
                ok = commandInterface_.GetFeatureReport(report, sizeof report) ==
                     static_cast<int>(kFeatureSize);
                if (ok) {
                    std::memcpy(out->u.get_report_reply.data, report, sizeof report);
                    out->u.get_report_reply.size = sizeof report;
                }
            }
            // On failure, size stays zero from the memset and the kernel receives EIO.
            out->u.get_report_reply.err = ok ? 0 : EIO;
            Write(out.get());
        }
        // START, STOP, OPEN, CLOSE and OUTPUT need no answer.
    }
}
