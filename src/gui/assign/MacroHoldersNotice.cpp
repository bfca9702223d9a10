/*
 * Tracks which keys hold copies of macro groups and puts that into words. Set records the holders
 * and a copy of the library's groups; AskRewrites later finds each group by name in that copy and,
 * for a group whose events differ, asks once whether to write the new version to its holders still
 * on an older copy. KeysText groups key names by profile into one sentence.
 */
#include "assign/MacroHoldersNotice.h"

#include <QStringList>
#include <algorithm>

#include "toolkit/ModalSeam.h"
#include "toolkit/UiLanguage.h"

namespace {

// "A", "A and B", "A, B and C".
QString ListText(const QStringList& items) {
    // No items give an empty string and one item gives itself; A, B, C gives "A, B and C".
    if (items.size() < 2) return items.value(0);
    return UiLanguage::Tr("%1 and %2")
        .arg(items.mid(0, items.size() - 1).join(UiLanguage::Tr(", ")), items.last());
}

}  // namespace

void MacroHoldersNotice::Set(std::vector<MacroHolder> holders, const MacroLibrary& library) {
    holders_ = std::move(holders);
    // This copy is the baseline AskRewrites compares with; a group renamed after Set finds no
    // match in it.
    before_.groups = library.groups;
}

QString MacroHoldersNotice::KeysText(const std::vector<MacroHolder>& holders) {
    QStringList parts;
    // Profiles are walked in order and shown from 1, so F1 and F2 in profile 0 read "F1 and F2 in
    // profile 1".
    for (int p = 0; p < kProfileCount; ++p) {
        QStringList names;
        for (const MacroHolder& h : holders)
            if (h.profile == p) names << QString::fromStdString(h.keyName);
        if (!names.isEmpty())
            parts << UiLanguage::Tr("%1 in profile %2").arg(ListText(names)).arg(p + 1);
    }
    return ListText(parts);
}

QString MacroHoldersNotice::UsedBy(const MacroLibrary& library, int row) const {
    const std::vector<MacroHolder> of = HoldersOfGroup(holders_, library, row);
    return of.empty() ? QString() : UiLanguage::Tr("Used by %1").arg(KeysText(of));
}

std::vector<MacroRewrite> MacroHoldersNotice::AskRewrites(
    QWidget* parent, const MacroLibrary& library,
    const std::function<bool(const MacroHolder&)>& skip) const {
    std::vector<MacroRewrite> rewrites;
    for (int row = 0; row < library.GroupCount(); ++row) {
        const MacroGroup& group = *library.Group(row);
        // Only an edit made here is offered: a key left on an older version before stays a choice
        // the dialog made when it opened.
        const auto before = std::find_if(before_.groups.begin(), before_.groups.end(),
                                         [&](const MacroGroup& g) { return g.name == group.name; });
        // A group missing from the baseline (new or renamed) or with unchanged events is skipped.
        if (before == before_.groups.end() || before->events == group.events) continue;
        MacroRewrite rewrite{group, {}};
        for (const MacroHolder& h : HoldersOfGroup(holders_, library, row))
            if (!skip(h) && MatchMacroCopy(h.copy, library).state == MacroCopyState::Older)
                rewrite.holders.push_back(h);
        if (rewrite.holders.empty()) continue;
        const QString question =
            UiLanguage::Tr(
                "The macro “%1” changed. Write the new version to %2? Cancel keeps the keys as "
                "they are.")
                .arg(QString::fromStdString(group.name), KeysText(rewrite.holders));
        // Each changed group gets its own question, and Cancel drops only that group's rewrite.
        if (ModalSeam::MessageBox(parent, question, UiLanguage::Tr("Macro"),
                                  ModalSeam::Buttons::OkCancel) == ModalSeam::IdOk)
            rewrites.push_back(std::move(rewrite));
    }
    return rewrites;
}
