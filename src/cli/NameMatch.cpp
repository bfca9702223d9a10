/*
 * Folds typed names for comparison and ranks a list of names by how close each is to a typed one,
 * for suggestion messages. NearestNames folds both sides and scores each name. The score is the
 * edit distance, or zero when the name starts with the typed text. It then stable-sorts the
 * indices by score and keeps the first few. JoinedNames formats such a list.
 */
#include "NameMatch.h"

#include <algorithm>
#include <numeric>

std::string FoldedName(std::string_view text) {
    std::string s;
    for (char c : text) {
        // Hyphens are dropped as well, so "rainbow-wave" and "Rainbow Wave" both fold to
        // "rainbowwave".
        if (c == ' ' || c == '_' || c == '-') continue;
        s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return s;
}

namespace {

// Edits (insert, delete, replace, swap of neighbours) that turn a into b.
size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] holds the distance between the first i characters of a and the first j of b. The
    // table has (n+1)(m+1) entries, which is why NearestNames cuts the typed text to 40
    // characters.
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Swapping two neighbours costs one edit, so "ab" to "ba" is 1 rather than the 2 that
            // two replacements would cost.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

}  // namespace

std::vector<std::string> NearestNames(std::string_view wanted,
                                      const std::vector<std::string>& names, size_t count) {
    // What was typed is cut to a sensible length first: nobody misspells a name by a kilobyte.
    const std::string typed = FoldedName(wanted.substr(0, 40));
    std::vector<size_t> distance(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = FoldedName(names[i]);
        // Empty typed text gets no prefix shortcut, since every name would start with it. Each
        // name then scores its own length.
        distance[i] = !typed.empty() && name.starts_with(typed) ? 0 : EditDistance(typed, name);
    }
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // A stable sort keeps equally distant names in the order the list gives them, as the header
    // promises.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return distance[a] < distance[b]; });
    std::vector<std::string> nearest;
    for (size_t i = 0; i < order.size() && nearest.size() < count; ++i)
        nearest.push_back(names[order[i]]);
    return nearest;
}

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}
