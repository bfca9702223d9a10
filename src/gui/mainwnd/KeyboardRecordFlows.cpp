/*
 * Keeps the keyboard record and runs the flows built on it: setup files, restores after a reset,
 * macro rewrites and the key details shown on the picture. UseRecord replaces the RecordKeeper for
 * a record path and keyboard serial. The keeper's changed callback redraws the key details and
 * warns about the first failed save. SaveSetup and LoadSetup go through file dialogs. Loaded
 * setups, rewritten macros and setups held before a reset all end in Restore, which posts the
 * writing to the keyboard's worker. RestoreProgress reports progress and cancellation, each
 * confirmed slot is recorded on the window's thread, and a summary follows.
 */
#include "mainwnd/KeyboardRecordFlows.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <atomic>
#include <cerrno>
#include <memory>

#include "base/KeyCodeTable.h"
#include "config/AppConfig.h"
#include "macro/MacroLibrary.h"
#include "mainwnd/IFlowWindow.h"
#include "picture/CoordButtonImage.h"
#include "picture/KeyDetailsText.h"
#include "platform/FileVersion.h"
#include "platform/SystemReason.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/IUserPrompt.h"
#include "protocol/LightingCommands.h"
#include "record/SetupFile.h"
#include "toolkit/FileProblem.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/RecentFolders.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiLanguage.h"

namespace {

// Without an AppConfig the vendor and product ids are 0; the serial is used either way.
KeyboardId ConfiguredKeyboard(const std::string& serial) {
    const AppConfig* config = AppConfig::instance();
    return {config ? config->identity.vid : 0, config ? config->identity.pid : 0, serial};
}

// Setups by the name the save suggests, so that the program's own XML files (config.xml,
// keyboard.xml, store.xml) are not offered as setups; a setup saved under another name is one
// choice away.
QString SetupFilter() {
    // Qt file dialogs separate filter entries with ";;".
    return UiLanguage::Tr("Keyboard setups (kbdconf-setup-*.xml)") + ";;" +
           UiLanguage::Tr("All files (*)");
}

QString SuggestedSetupName() {
    // The name carries the current date in ISO form, year-month-day.
    return QStringLiteral("kbdconf-setup-%1.xml").arg(QDate::currentDate().toString(Qt::ISODate));
}

// Valid profiles are 0 to kProfileCount - 1.
bool ValidProfile(int p) { return p >= 0 && p < kProfileCount; }

}  // namespace

KeyboardRecordFlows::KeyboardRecordFlows(IFlowWindow& window) : window_(window) {
    // Starting with an empty path and serial means keeper_ exists before any other call. The
    // message that UseRecord returns is dropped here.
    UseRecord({}, {});
}

KeyboardRecordFlows::~KeyboardRecordFlows() = default;

// The keeper is rebuilt for the path and serial and then loaded. The result is empty when nothing
// had to be kept aside, and otherwise a translated message about where the damaged file went, or
// why it could not be moved.
QString KeyboardRecordFlows::UseRecord(const std::string& path, const std::string& serial) {
    path_ = path;
    keeper_ = std::make_unique<RecordKeeper>(path, ConfiguredKeyboard(serial), window_.State());
    // The callback is hooked up before Load runs.
    keeper_->changed = [this](bool saved) { KeeperChanged(saved); };
    const RecordFile::LoadReport report = keeper_->Load();
    if (!report.keptAside) return {};
    if (report.keptAs.empty())
        return UiLanguage::Tr(
                   "The keyboard record %1 could not be read whole and could not be kept aside "
                   "(%2); what "
                   "was readable is used, and a later save may replace the file.")
            .arg(QString::fromStdString(path), UiLanguage::Tr(SystemReasonText(report.keepError)));
    return UiLanguage::Tr("The keyboard record could not be read whole; it was kept as %1.")
        .arg(QString::fromStdString(report.keptAs));
}

void KeyboardRecordFlows::FollowSerial(const std::string& serial) {
    // The same serial changes nothing; a new serial reloads the same path under the new keyboard
    // id.
    if (keeper_->id().serial == serial) return;
    UseRecord(path_, serial);
    ShowDetails();
}

void KeyboardRecordFlows::KeeperChanged(bool saved) {
    ShowDetails();
    // Only the first failed save shows the warning; later failures just redraw.
    if (saved || saveFailureShown_) return;
    saveFailureShown_ = true;
    window_.Prompt().ShowMessage(
        UiLanguage::Tr(
            "The keyboard record could not be saved. What kbdconf wrote to the keyboard "
            "is still on the keyboard, but its details will not be known after a restart.")
            .toStdString(),
        "Warning");
}

void KeyboardRecordFlows::ReloadRecord() {
    keeper_->Load();
    ShowDetails();
}

const RecordedSlot* KeyboardRecordFlows::SlotOfKey(uint8_t key) const {
    // Slots are looked up in the profile the window state currently shows.
    return keeper_->record().SlotOfKey(window_.State().profileIndex_, key);
}

std::vector<MacroHolder> KeyboardRecordFlows::MacroHolders() const {
    std::vector<MacroHolder> holders = MacroHoldersOf(keeper_->record());
    // Each holder gets a display name through KeyName.
    for (MacroHolder& h : holders) h.keyName = KeyName(h.profile, h.key).toStdString();
    return holders;
}

void KeyboardRecordFlows::RewriteMacros(const std::vector<MacroRewrite>& rewrites) {
    if (rewrites.empty()) return;
    // An empty list sends nothing. Otherwise RewriteSetup builds a record for the current profile,
    // and Restore writes it.
    Restore(RewriteSetup(keeper_->id(), rewrites, window_.State().profileIndex_));
}

// The profile argument is not used. A name is looked up first from the picture's keys, then from
// the usage table, and the decimal code is the last resort.
QString KeyboardRecordFlows::KeyName(int, uint8_t code) const {
    if (CoordButtonImage* picture = window_.Picture(); picture && picture->HasKey(code)) {
        for (const CoordKey& k : picture->Keys())
            if (k.id == code) return QString::fromStdString(k.name);
    }
    if (const char* name = NameForUsage(code); name && *name) return QString::fromUtf8(name);
    return QString::number(code);
}

const MacroLibrary* KeyboardRecordFlows::CurrentLibrary() {
    const std::string path = MacroLibrary::DefaultPath();
    const std::string version = FileVersion(path);
    // The library is reloaded only when the file's version string changes. A failed load leaves
    // library_ null, but the version is remembered, so the load is not retried until the file
    // changes again.
    if (!libraryVersion_ || *libraryVersion_ != version) {
        auto library = std::make_unique<MacroLibrary>(path);
        library_ = library->Load() ? std::move(library) : nullptr;
        libraryVersion_ = version;
    }
    return library_.get();
}

void KeyboardRecordFlows::ShowDetails() {
    CoordButtonImage* picture = window_.Picture();
    if (!picture) return;
    picture->ClearKeyDetails();
    const KeyboardState& state = window_.State();
    const auto nameOf = [this](uint8_t code) { return KeyName(0, code); };
    // Each macro key is set against the library as it is now: an edit in the dialog shows at once.
    const MacroLibrary* macros = CurrentLibrary();
    for (const auto* table : {&state.macroKeyCodes_, &state.remapKeyCodes_}) {
        for (uint8_t code : *table) {
            // Code 0 entries are skipped, and so are keys already marked, so a key listed in both
            // tables is described once, from the macro table.
            if (code == 0 || picture->MarkOf(code) != KeyMark::None) continue;
            RecordedSlot unknown;
            unknown.owner = code;
            const RecordedSlot* slot = SlotOfKey(code);
            // A key the record knows nothing about gets a blank slot carrying only its owner.
            if (!slot) slot = &unknown;
            // A slot being written reads back before the record learns what was written: its
            // passing words are not told, so that the key's new assignment is told once.
            picture->SetKeyDetails(code, KeyDetailsText::MarkFor(*slot, macros),
                                   KeyDetailsText::Words(KeyName(0, code), *slot, nameOf, macros),
                                   KeyDetailsText::CapText(*slot, nameOf, macros), !slot->writing);
        }
    }
}

void KeyboardRecordFlows::StartAsLeft(QComboBox* profileCombo, QComboBox* ledModeCombo) {
    const KeyboardRecord& r = keeper_->record();
    KeyboardState& state = window_.State();
    // The combos are set without notification, so their handlers do not run; the state is updated
    // by hand instead.
    if (ValidProfile(r.activeProfile) && profileCombo && r.activeProfile < profileCombo->count()) {
        UiEventHub::SelectComboItem(profileCombo, r.activeProfile, false);
        state.profileIndex_ = r.activeProfile;
    }
    // The lighting modes are copied in before the mode is selected. Both indexes must also fit the
    // combo's item count.
    if (r.ledMode >= 0 && r.ledMode < kLedModeCount && ledModeCombo &&
        r.ledMode < ledModeCombo->count()) {
        state.lightingModes_ = r.lighting;
        UiEventHub::SelectComboItem(ledModeCombo, r.ledMode, false);
    }
}

void KeyboardRecordFlows::SaveSetup() {
    RecentFolders& folders = RecentFolders::instance();
    const QString path = ModalSeam::SaveFileName(
        window_.DialogParent(), UiLanguage::Tr("Save keyboard setup…"), SetupFilter(),
        QStringLiteral("xml"),
        folders.StartPath(RecentFolders::Kind::Setups, SuggestedSetupName()));
    if (path.isEmpty()) return;
    // Replacing an existing file is asked with Cancel as the default answer.
    if (QFileInfo::exists(path) &&
        !window_.AskOkCancelDefaultCancel(UiLanguage::Tr("“%1” already exists. Replace it?")
                                              .arg(QFileInfo(path).fileName())
                                              .toStdString(),
                                          "Save keyboard setup…"))
        return;
    // errno is cleared so that FileErrorReason reports this save's own error.
    errno = 0;
    if (!SaveSetupFile(path.toStdString(), keeper_->record(), FileRole::NamedByUser)) {
        // The old file is as it was, and the next dialog does not start in a folder that failed.
        window_.Prompt().ShowMessage(
            UiLanguage::Tr("The keyboard setup %1 could not be written: %2.")
                .arg(path, FileErrorReason(errno))
                .toStdString(),
            "Warning");
        return;
    }
    // The folder is remembered only after a successful save.
    folders.Remember(RecentFolders::Kind::Setups, path);
    window_.ShowNotice(UiLanguage::Tr("Keyboard setup saved: %1").arg(path), NoticeKind::Success);
}

void KeyboardRecordFlows::LoadSetup() {
    RecentFolders& folders = RecentFolders::instance();
    const QString path =
        ModalSeam::OpenFileName(window_.DialogParent(), UiLanguage::Tr("Load keyboard setup…"),
                                SetupFilter(), folders.StartFolder(RecentFolders::Kind::Setups));
    if (path.isEmpty()) return;
    // errno is cleared for the same reason as in SaveSetup.
    errno = 0;
    const SetupLoad load = LoadSetupFile(path.toStdString());
    QString problem;
    switch (load.status) {
        case SetupLoad::Status::Ok: break;
        case SetupLoad::Status::Missing:
        case SetupLoad::Status::Unreadable: {
            const QString why = FileReadProblem(path);
            problem = UiLanguage::Tr("The keyboard setup %1 could not be read: %2.")
                          .arg(QStringLiteral("%1"), why.isEmpty() ? FileErrorReason(errno) : why);
            break;
        }
        case SetupLoad::Status::TooLarge:
            problem = UiLanguage::Tr("The file %1 is too large to be a keyboard setup.");
            break;
        case SetupLoad::Status::NotASetup:
            problem = UiLanguage::Tr("The file %1 is not a keyboard setup.");
            break;
        case SetupLoad::Status::OtherVersion:
            problem = UiLanguage::Tr(
                "The file %1 is a keyboard setup of a version this kbdconf does not read.");
            break;
        case SetupLoad::Status::Empty:
            problem = UiLanguage::Tr("The keyboard setup %1 holds no keyboard.");
            break;
    }
    if (!problem.isEmpty()) {
        window_.Prompt().ShowMessage(problem.arg(path).toStdString(), "Warning");
        return;
    }
    folders.Remember(RecentFolders::Kind::Setups, path);
    const KeyboardRecord& setup = *load.keyboard;
    // Model ids are shown as four zero-padded hex digits, so vid 0x12 appears as "0012".
    if (!setup.id.SameModel(keeper_->id())) {
        const QString question =
            UiLanguage::Tr(
                "This setup was saved from another keyboard model (%1:%2); this keyboard is %3:%4. "
                "Keys "
                "and lighting may not mean the same on it. Write it onto this keyboard anyway?")
                .arg(setup.id.vid, 4, 16, QLatin1Char('0'))
                .arg(setup.id.pid, 4, 16, QLatin1Char('0'))
                .arg(keeper_->id().vid, 4, 16, QLatin1Char('0'))
                .arg(keeper_->id().pid, 4, 16, QLatin1Char('0'));
        if (!window_.Prompt().AskOkCancel(question.toStdString(), "Warning")) return;
    }
    // Invalid entries are asked about separately, after the model question, and either refusal
    // stops the load.
    if (load.skipped > 0) {
        const QString question =
            UiLanguage::Tr(
                "%1 entries of this setup file are not valid and will be left out. "
                "Write the rest onto the keyboard?")
                .arg(load.skipped);
        if (!window_.Prompt().AskOkCancel(question.toStdString(), "Warning")) return;
    }
    Restore(setup);
}

void KeyboardRecordFlows::OfferRestoreAfterReset() {
    const std::optional<KeyboardRecord> before = keeper_->setupBeforeReset();
    if (!before) return;
    // The saved setup is forgotten before the question is asked, so it is offered once whatever
    // the answer.
    keeper_->ForgetSetupBeforeReset();
    const QString question =
        UiLanguage::Tr(
            "The keyboard is back to its factory settings. Write back the setup it "
            "held before (%1 assigned keys and the lighting)?")
            .arg(before->KnownSlotCount());
    if (window_.Prompt().AskOkCancel(question.toStdString(), "Warning")) Restore(*before);
}

// The worker's side of a restore's progress: each step is shown in the window, and Cancel there
// stops the restore before its next step.
class KeyboardRecordFlows::RestoreProgress : public IRestoreProgress {
public:
    // Continue runs on the worker's thread. The cancel flag is a shared atomic that the dialog's
    // canceled handler sets, and the dialog is updated only through RunInWindow, with the QPointer
    // guarding against a dialog that is already gone.
    RestoreProgress(IFlowWindow& window, QProgressDialog* dialog)
        : window_(window), dialog_(dialog) {
        QObject::connect(dialog, &QProgressDialog::canceled, dialog,
                         [c = cancelled_] { c->store(true); });
    }
    bool Continue(int done, int total) override {
        window_.RunInWindow([d = dialog_, done, total] {
            if (!d) return;
            // A maximum of at least 1 keeps a zero total from turning the dialog into a busy
            // indicator.
            d->setMaximum(std::max(total, 1));
            d->setValue(done);
        });
        return !cancelled_->load();
    }

private:
    IFlowWindow& window_;
    QPointer<QProgressDialog> dialog_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

void KeyboardRecordFlows::Restore(const KeyboardRecord& setup) {
    // Not modal to the thread: the window keeps answering while the keyboard is written.
    auto* dialog =
        new QProgressDialog(UiLanguage::Tr("Writing the keyboard setup…"), UiLanguage::Tr("Cancel"),
                            0, std::max(setup.KnownSlotCount(), size_t{1}), window_.DialogParent());
    dialog->setWindowTitle(UiLanguage::Tr("Load keyboard setup…"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // With autoClose and autoReset off, reaching the maximum does not close or reset the dialog.
    // It closes only when the restore ends, and WA_DeleteOnClose then deletes it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    auto progress = std::make_shared<RestoreProgress>(window_, dialog);
    // The estimate is the slot count times kMacroSlotPausesMs (28 × 8 + 20 + 100 = 344 ms): for 5
    // slots, 1720 ms.
    const uint32_t pausesMs =
        static_cast<uint32_t>(setup.KnownSlotCount()) * IFlowWindow::kMacroSlotPausesMs;
    // The record as the restore starts: what it shows confirmed on the keyboard is not sent again.
    window_.RunOnKeyboard(
        [this, setup, current = keeper_->record(), progress,
         dialog = QPointer<QProgressDialog>(dialog)](ProtocolContext& ctx) {
            // The setup and the current record are copied into the command, because it runs later
            // on the worker's thread. The shared progress object stays alive as long as the
            // command does.
            const RestoreSummary summary = RestoreSetup(
                ctx, setup, *progress,
                [this](uint8_t key, const RecordedSlot& slot) {
                    // Each confirmed slot is handed to the keeper on the window's thread, so
                    // keeper_ is changed only there.
                    window_.RunInWindow([this, key, slot] { keeper_->RecordRestored(key, slot); });
                },
                &current);
            // The dialog may already be closed, in which case the QPointer is null; the summary is
            // shown either way.
            window_.RunInWindow([this, summary, dialog] {
                if (dialog) dialog->close();
                ShowSummary(summary);
            });
        },
        pausesMs);
}

void KeyboardRecordFlows::ShowSummary(const RestoreSummary& summary) {
    // A restore counts as complete only with no failures, no cancel and a keyboard that kept
    // answering. Anything else gets the "Warning" title and the warning kind.
    const bool complete = summary.failures.empty() && !summary.cancelled && !summary.keyboardGone;
    ModalSeam::MessageBox(window_.DialogParent(), SummaryText(summary),
                          UiLanguage::Tr(complete ? "Keyboard setup" : "Warning"),
                          ModalSeam::Buttons::Ok,
                          complete ? NoticeKind::Success : NoticeKind::Warning);
}

// The summary is built one line per fact, joined with newlines. With written 3, slotCount 5 and
// alreadyInPlace 1, it starts "3 of 5 keys written…" followed by "1 of them were in place
// already…".
QString KeyboardRecordFlows::SummaryText(const RestoreSummary& s) const {
    QStringList lines;
    lines << UiLanguage::Tr("%1 of %2 keys written and confirmed by the keyboard.")
                 .arg(s.written)
                 .arg(s.slotCount);
    if (s.alreadyInPlace > 0)
        lines << UiLanguage::Tr("%1 of them were in place already and were not sent again.")
                     .arg(s.alreadyInPlace);
    if (s.lightingInPlace)
        lines << UiLanguage::Tr("The lighting was in place already and was not sent again.");
    for (const RestoreSummary::Failure& f : s.failures) {
        const QString key = KeyName(f.profile, f.key);
        // Profiles are shown counting from 1, so profile 0 appears as "Profile 1".
        lines << (f.why == RestoreSummary::Failure::Why::NoSpace
                      ? UiLanguage::Tr("Profile %1, %2: no free slot.")
                      : UiLanguage::Tr(
                            "Profile %1, %2: written, but the keyboard does not show it."))
                     .arg(f.profile + 1)
                     .arg(key);
    }
    if (s.unknownLeftOut > 0)
        lines << UiLanguage::Tr(
                     "%1 keys were assigned elsewhere when the setup was saved; their details are "
                     "not "
                     "known, so they were not written.")
                     .arg(s.unknownLeftOut);
    if (s.lightingWritten) lines << UiLanguage::Tr("Lighting written.");
    if (s.cancelled) lines << UiLanguage::Tr("Cancelled: the rest was not written.");
    if (s.keyboardGone)
        lines << UiLanguage::Tr("The keyboard stopped answering: the rest was not written.");
    return lines.join(u'\n');
}
