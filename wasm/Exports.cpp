// The module's interface for a JavaScript host: the program's entry, and plain C functions over runs.
//
// Plain functions and not embind: bytes stay in the module's memory both
// ways (the host reads a file straight into the input and copies the output
// out of a view), a fault reaches the host as text with the native
// program's words rather than as an exception object, and the module carries
// no binding runtime. A host takes a fresh view of the memory after every
// call, since the memory may grow during any of them.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Program.h"
#include "codepage/Cp1251.h"
#include "codepage/TextFault.h"
#include "encoder/EncodeForLua.h"
#include "luasource/LuaVersion.h"
#include "project/FileAccess.h"
#include "wasm/HostRun.h"
#include "wasm/HostSystem.h"
#include "wasm/ScriptRunHost.h"
#include "wasm/ServerRun.h"

namespace {

// The piece the host writes before each call that takes bytes.
std::vector<char>& Input() {
    static std::vector<char> input;
    return input;
}

std::string_view InputOf(std::size_t size) { return {Input().data(), size < Input().size() ? size : Input().size()}; }

// What one call made, where the host reads it: byte offsets and sizes in the
// module's memory, as unsigned 32-bit numbers in this order.
struct RunView {
    std::uint32_t Output, OutputSize;
    std::uint32_t Notes, NotesSize;
    std::uint32_t Findings, FindingsSize;
    std::uint32_t Fault, FaultSize;
    std::uint32_t Done, ExitStatus, SurveysFirst;
};

std::uint32_t Address(std::string_view text) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text.data())); }
std::uint32_t Size(std::string_view text) { return static_cast<std::uint32_t>(text.size()); }

std::optional<codepage::Encoding> EncodingOf(int code) {
    if (code < 0) return std::nullopt;
    return code == 0 ? codepage::Encoding::Utf8 : codepage::Encoding::Cp1251;
}

// Every call starts the run's outputs anew and ends with a fault for
// whatever escaped it: out of memory is a fault of the run, not of the host.
template <typename Step>
int Call(wasm::HostRun* run, const Step& step) {
    run->Output.clear();
    run->Notes.clear();
    run->Findings.clear();
    if (!run->Fault.empty()) return 1;
    try {
        step();
    } catch (const std::bad_alloc&) {
        run->Fault = "out of memory";
    } catch (const std::exception& e) {
        run->Fault = e.what();
    } catch (...) {
        // Nothing of ours throws anything else; the host must still hear of it as a fault.
        run->Fault = "internal error";
    }
    return run->Fault.empty() ? 0 : 1;
}

// The window button's answer, where the host reads it: its text (UTF-8) by
// offset and size, then 1 when it is the error box's fault rather than the
// escapes, and the fault's line and column (0 for escapes).
struct WindowView {
    std::uint32_t Text, TextSize;
    std::uint32_t Faulted, Line, Column;
};

// The window's job as its button does it: the box's text, held as UTF-16 with
// CR LF line breaks, read as windows-1251 and escaped; a character with no
// form there is the fault the error box shows, in TextFault's words.
void WindowEncode(std::u16string_view box, std::string& text, WindowView& view) {
    view.Faulted = view.Line = view.Column = 0;
    try {
        text = codepage::Cp1251ToUtf8(EncodeForLua(codepage::Utf16ToCp1251(box, codepage::LineBreaks::CrLf)));
    } catch (const codepage::TextFault& fault) {
        text = fault.what();
        view = {0, 0, 1, static_cast<std::uint32_t>(fault.Where.Line), static_cast<std::uint32_t>(fault.Where.Column)};
    }
}

}  // namespace

extern "C" {

// Room for the next piece, at least size bytes; where the host writes it.
EMSCRIPTEN_KEEPALIVE char* vk_input(std::size_t size) {
    if (Input().size() < size) Input().resize(size);
    return Input().data();
}

EMSCRIPTEN_KEEPALIVE const char* vk_version() { return VORNELIK_VERSION; }

// The program whole, as the native one runs: the arguments (the program's
// name not among them), each ended by a zero byte, are the first size bytes
// of the input; returns the exit status. What it reads and writes goes
// through the host given to the module as its `host`, paths in the module's
// spelling.
EMSCRIPTEN_KEEPALIVE int vk_main(std::size_t size) {
    std::vector<std::string> args;
    const std::string_view all = InputOf(size);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\0', at), all.size());
        args.emplace_back(all.substr(at, end - at));
        at = end + 1;
    }
    wasm::FollowHostCurrentFolder();
    // The language server's project files too are the host's.
    project::UseDefaultFileAccess(wasm::HostSystem().ProjectFiles());
    const int status = cli::RunProgram(wasm::HostSystem(), args);
    // As the C library flushes at exit, whatever the status.
    wasm::HostSystem().FlushStandardOutput();
    return status;
}

// A mode over a Lua script, named by the first nameSize bytes of the input: mode 0
// escapes, 1 decodes, 2 checks; version as the first versionSize bytes after
// the name ("5.4", "luajit"); repair 1 for a Lua script's strings and
// comments, 2 for a plain text, 0 for none, with repairTo -1 to choose the
// encoding most of the text is in. from must be given for now.
EMSCRIPTEN_KEEPALIVE wasm::HostRun* vk_script_new(int from, int to, int strings, int mode, std::size_t versionSize,
                                                 int repair, int repairTo, std::size_t nameSize) {
    luasource::RunSettings settings;
    auto& encodings = settings.Script.Encodings;
    encodings.From = EncodingOf(from).value_or(codepage::Encoding::Utf8);
    encodings.To = EncodingOf(to).value_or(encodings.From);
    encodings.Strings = EncodingOf(strings).value_or(codepage::Encoding::Cp1251);
    settings.Script.Mode = mode == 1 ? luasource::ScriptMode::Decode
                           : mode == 2 ? luasource::ScriptMode::Check
                                       : luasource::ScriptMode::Encode;
    const std::string_view input = InputOf(nameSize + versionSize);
    const std::optional<luasource::LuaVersion> version = luasource::LuaVersionNamed(input.substr(nameSize));
    if (!version && versionSize > 0) return nullptr;
    settings.Script.Version = version.value_or(luasource::LuaVersion::Lua54);
    settings.Repair = repair != 0;
    settings.Scope = repair == 2 ? luasource::RepairScope::PlainText : luasource::RepairScope::LuaScript;
    settings.RepairTo = EncodingOf(repairTo);
    return new (std::nothrow) wasm::ScriptRunHost(settings, std::string(input.substr(0, nameSize)));
}

// The desktop window's button over the box's text, the first units UTF-16
// units of the input (the host's own byte order, as a JavaScript string holds
// them); null only when out of memory.
EMSCRIPTEN_KEEPALIVE const WindowView* vk_window_encode(std::size_t units) {
    static std::string text;
    static WindowView view;
    try {
        std::u16string box(std::min(units, Input().size() / 2), u'\0');
        std::memcpy(box.data(), Input().data(), box.size() * 2);
        WindowEncode(box, text, view);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    view.Text = Address(text);
    view.TextSize = Size(text);
    return &view;
}

// The language server, fed what the client sends.
EMSCRIPTEN_KEEPALIVE wasm::HostRun* vk_server_new() { return new (std::nothrow) wasm::ServerRun(); }

// 0 when the call went through, 1 after a fault (the view's Fault says it);
// vk_survey gives 2 once it wants no more of the input.
EMSCRIPTEN_KEEPALIVE int vk_survey(wasm::HostRun* run, std::size_t size) {
    bool more = true;
    const int status = Call(run, [&] { more = run->Survey(InputOf(size)); });
    return status == 0 && !more ? 2 : status;
}

EMSCRIPTEN_KEEPALIVE int vk_feed(wasm::HostRun* run, std::size_t size) {
    return Call(run, [&] { run->Feed(InputOf(size)); });
}

EMSCRIPTEN_KEEPALIVE int vk_finish(wasm::HostRun* run) {
    return Call(run, [&] { run->Finish(); });
}

// What the last call made, valid until the next call on any run.
EMSCRIPTEN_KEEPALIVE const RunView* vk_view(const wasm::HostRun* run) {
    static RunView view;
    view = {Address(run->Written()), Size(run->Written()), Address(run->Notes), Size(run->Notes),
            Address(run->Findings), Size(run->Findings), Address(run->Fault), Size(run->Fault),
            run->Done() ? 1u : 0u, static_cast<std::uint32_t>(run->ExitStatus()), run->SurveysFirst() ? 1u : 0u};
    return &view;
}

EMSCRIPTEN_KEEPALIVE void vk_delete(wasm::HostRun* run) { delete run; }

}  // extern "C"
