#include "ui/linux/TextWrap.h"

#include <algorithm>

namespace ui {

namespace {

constexpr char16_t kEllipsis[] = u"…";

bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// A cut at `at` that does not split a surrogate pair.
std::size_t WholeCharacters(std::u16string_view text, std::size_t at) noexcept {
    if (at > 0 && at < text.size() && IsLowSurrogate(text[at])) --at;
    return at;
}

// The longest start of `text` that fits `width`, one whole character at least. Prefixes are
// tried by doubling, then halving: no length measured is more than twice the answer's.
std::size_t FittingPrefix(std::u16string_view text, const MeasureText& measure, int width) {
    std::size_t fits = 0, fails = text.size() + 1;
    for (std::size_t n = 1; fits < text.size(); n = std::min(2 * n, text.size())) {
        if (measure(text.substr(0, n)) > width) {
            fails = n;
            break;
        }
        fits = n;
    }
    while (fails - fits > 1 && fits < text.size()) {
        const std::size_t middle = fits + (fails - fits) / 2;
        (measure(text.substr(0, middle)) > width ? fails : fits) = middle;
    }
    const std::size_t cut = WholeCharacters(text, fits);
    if (cut > 0) return cut;
    return text.size() > 1 && IsLowSurrogate(text[1]) ? 2 : 1;
}

// The lines of one paragraph (no line breaks in it), word by word: a word is measured with the
// line it would join, whose length the box's width bounds.
class Paragraphs {
public:
    Paragraphs(const MeasureText& measure, int width, std::size_t maxLines)
        : measure_(measure), width_(width), maxLines_(maxLines) {}

    // False once a line had no room left.
    bool Add(std::u16string_view text) {
        std::size_t at = 0;
        while (at < text.size() && !cut_) {
            const std::size_t blank = std::min(text.find(u' ', at), text.size());
            Word(text.substr(at, blank - at));
            at = blank + 1;
        }
        if (!cut_) Flush();
        return !cut_;
    }

    std::vector<std::u16string> Lines() && {
        if (cut_) {
            std::u16string& last = lines_.back();
            while (!last.empty() && measure_(last + kEllipsis) > width_) {
                last.erase(WholeCharacters(last, last.size() - 1));
            }
            last += kEllipsis;
        }
        return std::move(lines_);
    }

private:
    void Word(std::u16string_view word) {
        if (word.empty()) return;
        if (!line_.empty()) {
            std::u16string joined = line_ + u' ' + std::u16string(word);
            if (measure_(joined) <= width_) {
                line_ = std::move(joined);
                return;
            }
            Flush();
        }
        // Alone on its line now, and cut where it must be when wider than one.
        for (;;) {
            const std::size_t fit = FittingPrefix(word, measure_, width_);
            line_.assign(word.substr(0, fit));
            word.remove_prefix(fit);
            if (word.empty() || !Flush()) return;
        }
    }

    bool Flush() {
        if (lines_.size() == maxLines_) {
            cut_ = true;
            return false;
        }
        lines_.push_back(std::move(line_));
        line_.clear();
        return true;
    }

    const MeasureText& measure_;
    int width_;
    std::size_t maxLines_;
    std::vector<std::u16string> lines_;
    std::u16string line_;
    bool cut_ = false;
};

}  // namespace

std::vector<std::u16string> WrapText(std::u16string_view text, const MeasureText& measure,
                                     int width, std::size_t maxLines) {
    if (maxLines == 0) return {};
    Paragraphs paragraphs(measure, width, maxLines);
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        if (!paragraphs.Add(text.substr(start, end - start))) break;
        start = end + 1;
    }
    return std::move(paragraphs).Lines();
}

}  // namespace ui
