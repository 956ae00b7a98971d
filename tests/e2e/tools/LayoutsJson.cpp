// Writes the windows' layouts as JSON to the file named by its argument, for the end-to-end tests:
// they click and measure against the very data the program is built from, not a copy of it.
// Built for the machine that builds, in the Windows build too, so it includes only the layouts.
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "ui/Layout.h"
#include "ui/LayoutScale.h"
#include "windows/Настройки/Layout.h"
#include "windows/Снимарь2/Layout.h"
#include "windows/опр/Layout.h"

namespace {

// Gives a JSON string, quotes included. Bytes from 0x80 up pass through as they are, so Cyrillic
// stays raw UTF-8 in the output.
std::string Quoted(std::u16string_view text) {
    std::string out = "\"";
    // Going byte by byte is sound because every byte of a multi-byte UTF-8 character is 0x80 or
    // more and cannot pass for a quote, a backslash or a control character. The comparison with
    // 0x20 needs the unsigned cast: where char is signed, 0xD0 would be negative and get escaped.
    for (char c : base::ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string Bool(bool value) { return value ? "true" : "false"; }

// An array, so readers depend on the order: left, top, width, height.
std::string Box(const base::Bounds& b) {
    return "[" + std::to_string(b.left) + ", " + std::to_string(b.top) + ", " +
           std::to_string(b.width) + ", " + std::to_string(b.height) + "]";
}

// Neither part is escaped here: the name must need no escaping, and the value must already be
// JSON, with texts passed through Quoted first.
std::string Member(std::string_view name, const std::string& value) {
    return "\"" + std::string(name) + "\": " + value;
}

// One control or the form itself: "name": {fields}, each kind with its own fields.
std::string Entry(std::string_view name, const ui::FormLayout& f) {
    // The layout's type picks the overload, so a new kind of control needs an Entry of its own.
    return Member(name, "{\"caption\": " + Quoted(f.caption) +
                            ", \"clientWidth\": " + std::to_string(f.clientWidth) +
                            ", \"clientHeight\": " + std::to_string(f.clientHeight) +
                            ", \"fontHeight\": " + std::to_string(f.fontHeight) + "}");
}

std::string Entry(std::string_view name, const ui::LabelLayout& l) {
    return Member(name, "{\"bounds\": " + Box(l.bounds) + ", \"caption\": " + Quoted(l.caption) +
                            ", \"fontHeight\": " + std::to_string(l.fontHeight) +
                            ", \"visible\": " + Bool(l.visible) + "}");
}

std::string Entry(std::string_view name, const ui::PictureLayout& p) {
    return Member(name, "{\"bounds\": " + Box(p.bounds) + ", \"resource\": " + Quoted(p.resource) +
                            ", \"visible\": " + Bool(p.visible) + "}");
}

std::string Entry(std::string_view name, const ui::EditLayout& e) {
    return Member(name, "{\"bounds\": " + Box(e.bounds) +
                            ", \"fontHeight\": " + std::to_string(e.fontHeight) + "}");
}

std::string Entry(std::string_view name, const ui::ButtonLayout& b) {
    return Member(name,
                  "{\"bounds\": " + Box(b.bounds) + ", \"caption\": " + Quoted(b.caption) + "}");
}

// "name": {members}, one member a line.
std::string Object(std::string_view name, std::initializer_list<std::string> members) {
    std::string out = "{";
    for (const std::string& member : members) {
        // Only the first member finds out still equal to "{"; each later one brings the comma
        // before it, so none trails, which JSON forbids.
        out += (out == "{" ? "\n  " : ",\n  ") + member;
    }
    return Member(name, out + "}");
}

// The form namespaces reuse names such as Form and Label1, so each is opened only inside its own
// function. The result is a bare "form2": {...} member, which main puts inside the outer braces.
std::string Main() {
    using namespace form2;
    return Object("form2",
                  {Entry("Form", Form), Entry("Image2", Image2), Entry("Image4", Image4),
                   Entry("Label4", Label4), Entry("Label5", Label5), Entry("Image1", Image1),
                   Entry("Label6", Label6), Entry("Label7", Label7), Entry("Image5", Image5),
                   Entry("Label2", Label2)});
}

std::string Settings() {
    using namespace form5;
    return Object("form5", {Entry("Form", Form), Entry("Label1", Label1), Entry("Label2", Label2),
                            Entry("Label3", Label3), Entry("Edit1", Edit1), Entry("Edit2", Edit2),
                            Entry("Button1", Button1)});
}

std::string About() {
    using namespace form6;
    // HomePage is a text, not a control, so it goes in as a plain string member.
    return Object("form6", {Entry("Form", Form), Entry("Label1", Label1), Entry("Label2", Label2),
                            Entry("Image1", Image1), Entry("Label3", Label3),
                            Entry("Label4", Label4), Entry("Image2", Image2),
                            Entry("Image3", Image3), Member("HomePage", Quoted(HomePage))});
}

}  // namespace

int main(int argc, char** argv) {
    // The exit code is 2 for wrong usage, 1 when the file could not be written and 0 on success.
    if (argc != 2) {
        std::fputs("usage: layouts_json OUTPUT.json\n", stderr);
        return 2;
    }
    // Binary mode keeps line ends as a single \n on Windows too.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "{\"designTextHeight\": " << ui::kDesignTextHeight << ",\n"
        << Main() << ",\n"
        << Settings() << ",\n"
        << About() << "}\n";
    // Closing flushes what is still buffered, so it has to come before the check. A failed open,
    // write or flush leaves the stream in a failed state, and this one test catches them all.
    out.close();
    if (!out) {
        std::fprintf(stderr, "layouts_json: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
