/*
 * Keeps each key's badge mark, tooltip words and cap text by key id, apart from a record of the
 * words last told to screen readers. Set fills both, MarkOf and WordsOf read the details, and
 * Paint draws them while caching the elided cap text.
 */
#include "picture/CoordKeyDetails.h"

#include "picture/KeyMarkPainter.h"

bool CoordKeyDetails::Set(int32_t keyId, KeyMark mark, const QString& words, const QString& capText,
                          bool tell) {
    if (mark == KeyMark::None && words.isEmpty())
        details_.erase(keyId);
    else
        details_[keyId] = {mark, words, capText, {}, -1};
    // told_ outlives Clear and erasure, so words already announced are not news again after the
    // details are rebuilt. A first Set with empty words returns false.
    QString& told = told_[keyId];
    const bool news = tell && told != words;
    if (tell) told = words;
    return news;
}

void CoordKeyDetails::Clear() { details_.clear(); }

KeyMark CoordKeyDetails::MarkOf(int32_t keyId) const {
    const auto it = details_.find(keyId);
    return it == details_.end() ? KeyMark::None : it->second.mark;
}

QString CoordKeyDetails::WordsOf(int32_t keyId) const {
    const auto it = details_.find(keyId);
    return it == details_.end() ? QString() : it->second.words;
}

void CoordKeyDetails::Paint(QPainter& painter, int32_t keyId, const QRectF& r) {
    const auto it = details_.find(keyId);
    if (it == details_.end()) return;
    Details& details = it->second;
    if (!details.cap.isEmpty()) {
        // Elides again only when the key's width changes; capWidth starts at -1, so the first
        // paint always elides.
        if (details.capWidth != r.width()) {
            details.capShown = KeyMarkPainter::ElideCapText(details.cap, r);
            details.capWidth = r.width();
        }
        KeyMarkPainter::PaintCapText(painter, r, details.capShown, details.mark);
    }
    KeyMarkPainter::Paint(painter, r, details.mark);
}
