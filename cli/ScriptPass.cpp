#include "cli/ScriptPass.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Complaint.h"
#include "cli/Streamed.h"
#include "luasource/ScriptRun.h"

namespace cli {

namespace {

using filter::EncodingChoice;

// A run driven as the streaming loop and GuessingStream drive a Filter:
// Feed gives back what the run wrote for the piece, and what it found waits
// for Tell, so that the host's own messages keep their order among them.
class RunConverter final : public luasource::RunSink {
public:
    explicit RunConverter(const luasource::RunSettings& settings) : run_(settings, *this) {}

    luasource::ScriptRun& Run() { return run_; }

    std::string_view Feed(std::string_view piece) {
        Start();
        run_.Feed(piece);
        return Written();
    }
    std::string_view Finish() {
        Start();
        run_.Finish();
        return Written();
    }
    void ReadAs(codepage::Encoding from, codepage::Encoding to) { run_.ReadAs(from, to); }
    codepage::Encoding WrittenIn() const { return run_.WrittenIn(); }

    void Tell(const std::string& name, const FindingTeller& tell) {
        for (const Pending& found : std::exchange(found_, {})) tell({name, found.Finding, found.Written});
    }

private:
    // A finding's fix is in the encoding the run writes in as it finds it.
    struct Pending {
        luasource::Finding Finding;
        codepage::Encoding Written;
    };

    // What the run wrote of a piece: the lasting bytes of a rewrite as they
    // stand, which is all it writes; anything else copied, since a run may
    // write several times from room it then reuses.
    void Start() {
        written_.clear();
        lasting_ = {};
    }
    std::string_view Written() const { return lasting_.empty() ? std::string_view(written_) : lasting_; }
    void Write(std::string_view bytes) override {
        if (!lasting_.empty()) written_.append(std::exchange(lasting_, {}));
        written_.append(bytes);
    }
    void WriteLasting(std::string_view bytes) override {
        if (written_.empty() && lasting_.empty()) lasting_ = bytes;
        else Write(bytes);
    }
    void Found(luasource::Finding finding) override { found_.push_back({std::move(finding), run_.WrittenIn()}); }

    std::string written_;
    std::string_view lasting_;
    std::vector<Pending> found_;
    luasource::ScriptRun run_;  // last: it is made with this as its sink
};

luasource::RunSettings SettingsFor(const ScriptSetup& setup, const Arguments& arguments) {
    luasource::RunSettings settings;
    settings.Script = setup.Script;
    settings.Repair = arguments.Repair;
    settings.Scope = arguments.Lua ? luasource::RepairScope::LuaScript : luasource::RepairScope::PlainText;
    settings.RepairTo = arguments.To;
    return settings;
}

void TellSettings(const Input& input, const ScriptSetup& setup, const Arguments& arguments) {
    if (arguments.Verbose && setup.File != nullptr)
        Tell(input.Name() + ": settings of " + setup.File->Path.string());
}

// The whole text given to the run before it is fed: a file read through and
// back to its start, a stream held.
bool Survey(Input& input, luasource::ScriptRun& run) {
    if (!input.CanReadTwice() && !input.Hold()) {
        input.ComplainOfFailure();
        return false;
    }
    for (;;) {
        const std::string_view piece = input.Read();
        if (!piece.empty()) run.Survey(piece);
        if (input.AtEnd()) break;
    }
    if (input.Failed() || !input.Rewind()) {
        input.ComplainOfFailure();
        return false;
    }
    return true;
}

bool PassRepair(Input& input, const ScriptSetup& setup, const Arguments& arguments, Output& output,
                const FindingTeller& tell) {
    TellSettings(input, setup, arguments);
    RunConverter converter(SettingsFor(setup, arguments));
    if (converter.Run().SurveysFirst() && !Survey(input, converter.Run())) return false;
    const EncodingChoice judgedRunByRun;  // as given: the host judges nothing
    return Stream({input, judgedRunByRun, false}, converter, output, [&] { converter.Tell(input.Name(), tell); });
}

}  // namespace

bool PassScript(Input& input, const ScriptSetup& setup, const Arguments& arguments, Output& output,
                const FindingTeller& tell) {
    if (arguments.Repair) return PassRepair(input, setup, arguments, output, tell);
    const std::optional<EncodingChoice> choice = ChooseEncoding(input, setup.From, arguments.To);
    if (!choice) return false;
    TellSettings(input, setup, arguments);
    luasource::RunSettings settings = SettingsFor(setup, arguments);
    settings.Script.Encodings.From = choice->From;
    settings.Script.Encodings.To = choice->To;
    RunConverter converter(settings);
    return StreamAsChosen(input, *choice, converter, arguments.To, arguments.Verbose, output,
                          [&] { converter.Tell(input.Name(), tell); });
}

}  // namespace cli
