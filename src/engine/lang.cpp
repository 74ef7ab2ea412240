// The language file "lang.ini" in the program folder (UTF-16LE): lookups of English texts in
// its [menu] and [button] sections, its seeding at start, and the caption each window shows
// under the language setting. The INI rules themselves are in src/platform/ini.cpp.
#include "engine/lang.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/write_report.h"

namespace {

// Passed to both the lookups and the seeding, so the comparison made while seeding works under the
// same length limit as the text a caption later gets. The longest key in the two lists, "sel close
// to axis and send", has 26 characters and fits; a new key has to stay within 31 as well.
constexpr size_t kLangBuffer = 32;  // callers' buffers: 31 characters and the terminator

// No separator is added, so exe_dir must already end with one: "C:\app\" gives "C:\app\lang.ini",
// while "C:\app" would give "C:\applang.ini".
std::string lang_path(const std::string& exe_dir) { return exe_dir + "lang.ini"; }

// Writes key=key unless the entry already maps the key to another text: a translation, also
// an empty one, or the entry of an earlier key that differs only in letter case.
int seed_key(const vorn::IniFile& from, vorn::IniFile& to, const std::string& section, const std::string& key) {
    if (key.empty()) return 1;
    // The key doubles as the default, so a missing entry reads back as the key itself and is
    // written: with no "open" entry the read yields "open" and open=open is stored. A translated
    // entry reads as something else and is left alone. The test looks in "from" while the write
    // goes to "to", so a key that "from" translates is not added to "to" even if "to" lacks it.
    if (from.read_string(section, key, key, kLangBuffer) == key) to.write(section, key, key);
    // The result is 0 whether or not an entry was written; a caller that needs to know asks
    // changed() on the target.
    return 0;
}

}  // namespace

// Each text is at once the key in the [menu] section and the caption shown when no translation
// exists, so respelling one cuts it off from the entries that existing files hold under the old
// spelling. The count in lang.h must follow every change: too many texts do not compile, but too
// few leave null pointers at the end, and init_lang builds a string_view from each element, which
// must not be null.
const char* const kLangMenuKeys[kLangMenuKeyCount] = {
    "File", "Select", "Edit", "Industry", "View", "Machine", "Page", "Draw", "Info", "Status",
    "Optimize", "machine height", "select SP", "other select", "select notch", "change to SP",
    "other edit", "set order", "rotate/mirror", "adjust error", "mark line", "milling", "clothing",
    "other tools", "other optimize", "notch", "change start", "zoom/rotate", "sorting in piece",
    "special", "smooth", "do overcut", "other status", "redo", "undo", "send only this page",
    "select in selected", "draw half circle", "draw circle", "break end", "break on line", "copy",
    "extend to cross", "draw line", "measure", "move", "move X", "move Y", "delete line/pen up",
    "round corner", "text", "show end", "show pen up", "show sequence", "show start",
    "is font size 125%", "new", "open...", "open plt old...", "save", "save as arr...",
    "save as plt by machine...", "is add file", "exit", "select all", "select clockwise",
    "select anticlockwise", "select closed", "select long length", "select long span",
    "select isolate", "select short length", "select short span", "select short isolate",
    "select same dist", "select X start small", "select X end small", "select Y start small",
    "select Y end small", "invert select", "delete", "copy to end", "copy to up", "copy here",
    "copy and offset in", "copy and offset out", "place first", "forward", "backward", "place last",
    "inverse", "rotate left", "rotate right", "rotate left 90", "rotate right 90", "mirror X",
    "mirror Y", "separate", "union", "set close", "round corner0", "offset left", "offset right",
    "extend start end", "extend start", "extend end", "break cross", "add frame", "add concave",
    "slot", "offset in", "offset out", "simulate", "next page", "first page", "line", "rectangle",
    "round rect", "circle/ellipse", "table1", "table2", "table3", "change start pos",
    "change mid pos", "change size", "graph info", "read monitor dir", "send to machine",
    "order SP", "make piece", "delete near points", "delete line mid", "delete isolate",
    "merge linked", "merge near", "near prior", "left prior", "close to axis", "config...",
    "link short", "zoom XY", "zoom X", "zoom Y", "rotate 90", "rotate -90", "autoCad select mode",
    "same circle to SP7", "delete point", "add point", "line mid", "line start", "line end", "left",
    "down", "right", "up", "left down", "right down", "right up", "left up", "select closed long",
    "array copy...", "extend start end 2", "select horizontal", "select vertical", "sorting bar",
    "get cross", "add 4 corner", "separate all", "delete overlap line", "union same dist",
    "break long", "break on workrect x", "colline", "del repeat pline", "min left prior",
    "left and near", "part V notch", "part V notch to I", "is feedback", "part U notch",
    "part U notch to I", "part T notch", "part T notch to I", "break I notch tail",
    "break I notch head", "mean smooth", "show run index", "arrcopy fill workrect", "show headpos",
    "select head1", "select head2", "send to head1", "send to head2", "select and send to 1",
    "select and send to 2", "all send near", "clockwise", "anticlockwise", "straight",
    "curve overcut", "curve overcut2", "machine param", "upload height", "save height",
    "open height", "set height", "select closed long outer", "select closed short", "change point",
    "exchange XY", "add endline X2", "no overcut1", "no overcut2", "break at up", "do forward cut",
    "do forward cut2", "round V notch", "select V notch", "select I notch", "dash", "dash2",
    "select worked", "get span long", "break outward", "export to projector", "sync projector",
    "projector grad", "sync cursor", "grad", "show piece rect", "do backward cut",
    "do backward cut2", "extend track", "copy to right", "incline", "sorting tools",
    "resize V notch", "open log dir", "add reverse line", "select inner", "show grad",
    "part V and outward", "square corner", "oblique corner", "to USB disk file...", "open USB dir",
    "order SP in piece", "order SP(inverted)", "clear select", "horizontal first",
    "cross to circle", "projector config...", "insert mid", "penup to pendown", "link same gap",
    "extend end 2", "draw line2", "draw polygon", "arc", "arc2", "close to laser",
    "close to laser2", "close to laser3", "close to laser4", "add 4 circle", "set sequence",
    "select sequence", "open dxf...", "curtain", "curtain2", "insert smooth point",
    "close to laser5", "shrink to center", "similar circle", "round corner2", "round smooth",
    "pick center", "recenter", "sharp groove", "show machine window", "do dot", "print", "cut",
    "print and cut", "print+cut++", "find overcut line", "half break long", "max left prior",
    "adjust last page", "show page msg", "show area", "select T notch", "piece select mode",
    "open page", "show seq in center", "short prior", "sorting bar2", "select tools", "add file",
    "add select", "notch dialog", "auto add line", "min down prior", "reverse order in union",
    "show sequence 2", "open dxf old...", "size mark", "center prior", "inner prior",
    "round corner1", "define SP order", "del same dist", "extend to cross 2", "smash arc",
    "direction -", "form arc", "del same XY span", "to last laser pos", "is draw to end", "V-->V",
    "save as old pce", "max down prior", "form long line", "is show nc label", "is select nc hole",
    "is select nc text", "is fill closed outer", "is part tail I notch", "line sorting",
    "trapezoid", "del Z shape", "del sharp corner", "open PDF/ai...", "is send several",
    "cut outward", "close to axis 2", "select this page", "restart page", "is run next page",
    "is nonovercuted", "is offseted", "mark_win64", "projector 1", "do offset", "img2outline",
    "rotate", "is drag move", "incline y", "part SP", "line mid2", "sel close to axis and send",
    "SP7 copy to SP4", "mirror all X", "select head3", "send to head3", "select and send to 3",
    "select head4", "send to head4", "select and send to 4", "add size", "Archimedes", "zoom short",
    "only closed", "is only closed", "is next page prior", "is copy add", "import text",
    "short line to circle", "insert curve point", "execute txt", "select same", "read page msg",
    "is few send near", "GBR hole SP dia", "GBR line SP", "minY down and near", "select nearby",
    "shrink short closed", "close to 0 0", "draw polyline", "fill hole", "cut mark sp7", "sharp",
    "near corner", "toward sharp", "move I notch", "measure degree", "bmp show style",
    "set bmp work rect", "bmp rotate type", "invert V notch", "label", "label and cut",
    "label type config", "label test", "label and cut continue", "difference",
    "machine draw polyline", "reduce SP7 mark", "max right", "maxY up", "register", "anti aliasing",
    "reverse cut", "reverse cut 2", "vertical split", "one page continue", "select industry",
    "print config", "text behind", "text behind corner", "label other config",
    "text add piece size", "ellipse2 for select",
};

// The same rules hold here for the [button] section. Some texts, such as "cut", "union" and
// "save", are in both lists; the sections keep them apart, so a button can carry a shorter
// translation than the menu item of the same name.
const char* const kLangButtonKeys[kLangButtonKeyCount] = {
    "1 Edit", "2 Optimize", "3 Milling", "4 Sorting", "5 Custom", "6 Arrcopy", "7 Files", "8 GLog",
    "9 MLog", "open", "optimize", "send", "close to axis", "show runindex", "Config", "save",
    "simu", "conti one", "1 repeat", "2 repeat", "12repeat", "3 repeat", "4 repeat", "set zero",
    "to range", "1 cancel", "2 cancel", "12cancel", "3 cancel", "4 cancel", "absorb", "origin",
    "to zero", "1 pause", "2 pause", "12pause", "3 pause", "4 pause", "send1", "send2", "send12",
    "send3", "send4", "to laser", "slow", "clamp", "conti2", "roll", "reverse", "delete", "union",
    "separate", "pick", "recenter", "copy up", "copy right", "copy down", "copy left",
    "rotate left", "rotate right", "mirror X", "mirror Y", "merge linked", "break long",
    "forward cut", "del mid", "del near", "execute", "execute2", "backward cut", "break at up",
    "break workrect", "separate all", "del overlap", "offset in", "slot", "offset out", "frame",
    "cancave", "offset left", "offset right", "difference", "ext start", "ext end", "break cross",
    "select same dist", "ext to cross 2", "fill hole", "click sort", "layout mode", "left prior",
    "first", "forward", "backward", "last", "set seq", "print", "cut", "print+cut", "print+cut++",
    "close to laser", "to last pos", "to USB", "save usb", "repeat", "pause", "cancel", "conti",
};

// Looks the key up in [menu] with the key itself as the default, so a text without an entry comes
// back in English rather than empty.
std::string Cengine::lang_menu(const std::string& key) const {
    return vorn::ini_read_string(lang_path(m_exe_dir), "menu", key, key, kLangBuffer);
}

// Works as lang_menu does, but in [button]; an entry found only in [menu] has no effect on it.
std::string Cengine::lang_button(const std::string& key) const {
    return vorn::ini_read_string(lang_path(m_exe_dir), "button", key, key, kLangBuffer);
}

// Seeds one key into the file at path, judging by lang.ini whether the key is still untranslated.
// The two may be different files. It returns 1 only for an empty key; an unreadable target and a
// failed write both give 0, so the result does not tell whether anything was stored.
int Cengine::lang_seed_key(const std::string& section, const std::string& key, const std::string& path) {
    // Tested before the loads, so an empty key costs no file access.
    if (key.empty()) return 1;
    vorn::IniFile from, to;
    vorn::ini_load(lang_path(m_exe_dir), &from);
    // A file that exists but cannot be read is left alone rather than replaced by the seeds.
    vorn::ReadResult r = vorn::ini_load(path, &to);
    // A missing target passes this test and goes on to the seeding.
    if (r != vorn::ReadResult::ok && r != vorn::ReadResult::missing) return 0;
    seed_key(from, to, section, key);
    // When lang.ini already translates the key, seed_key adds nothing and the target is not
    // rewritten.
    if (to.changed()) vorn::write_file_reported(path, to.to_bytes());
    return 0;
}

// Brings lang.ini up to date with both key lists. It returns 1 when the file exists but cannot be
// read, or when it was missing and could not be created, and 0 otherwise.
int Cengine::init_lang() {
    std::string path = lang_path(m_exe_dir);
    // The whole file is seeded in memory and written once, so a crash never leaves it half
    // seeded; lookups and writes follow the same rules as one call per key would, in one pass
    // over each section rather than one a key (every start seeds some five hundred keys). A
    // missing file is seeded from an empty UTF-16LE one and written once too.
    vorn::IniFile f;
    // The result is kept because the end of the function again has to tell a missing file from an
    // existing one.
    const vorn::ReadResult r = vorn::ini_load(path, &f);
    // The two bytes are the UTF-16LE byte order mark with no text after it.
    if (r == vorn::ReadResult::missing) f = vorn::IniFile::from_bytes("\xFF\xFE");
    else if (r != vorn::ReadResult::ok) return 1;  // never replace an unreadable file
    // The views point into string literals, so no text is copied and none can go stale; the vector
    // itself lives only until the call ends. std::begin and std::end work because lang.h declares
    // the arrays with their sizes.
    f.seed_keys("menu", std::vector<std::string_view>(std::begin(kLangMenuKeys), std::end(kLangMenuKeys)), kLangBuffer);
    // Goes into the same IniFile as the menu keys, so the single write below covers both sections.
    f.seed_keys("button", std::vector<std::string_view>(std::begin(kLangButtonKeys), std::end(kLangButtonKeys)),
                kLangBuffer);
    // The write is tried when seeding changed something or there was no file, and the last test is
    // reached only if it fails. An existing file with nothing to add is not touched and gives 0;
    // an existing file whose update fails also gives 0, since lookups fall back to the key for
    // whatever was not added; a missing file that cannot be written gives 1.
    if ((f.changed() || r == vorn::ReadResult::missing) && !vorn::write_file_reported(path, f.to_bytes()) &&
        r == vorn::ReadResult::missing)
        return 1;
    return 0;
}

// Sets *out and returns true for settings 1 to 3. For any other value, 0 included, it returns
// false and leaves *out as it was, so the caller must not count on it being filled.
bool Cengine::lang_menu_caption(const std::string& en, const std::string& zh, std::string* out) const {
    switch (m_language) {
    case 1: *out = zh; return true;
    case 2: *out = en; return true;
    // The English caption is the lookup key here, so it has to match the spelling in kLangMenuKeys
    // to find its entry: with cut=Couper in [menu], "cut" gives "Couper", and without an entry it
    // stays "cut".
    case 3: *out = lang_menu(en); return true;
    default: return false;
    }
}

// Unlike the menu version this one always yields a caption, so setting 0 needs a text too and
// shares zh with setting 1.
std::string Cengine::lang_button_caption(const std::string& en, const std::string& zh) const {
    if (m_language == 0 || m_language == 1) return zh;
    if (m_language == 3) return lang_button(en);
    // Setting 2 ends here, and so does any value outside 0 to 3, without a look at the language
    // file.
    return en;
}
