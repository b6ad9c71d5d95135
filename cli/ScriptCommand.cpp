#include "cli/ScriptCommand.h"

#include <memory>
#include <string>
#include <vector>

#include "cli/CheckSummary.h"
#include "cli/Complaint.h"
#include "cli/FindingReport.h"
#include "cli/Input.h"
#include "cli/Output.h"
#include "cli/Reason.h"
#include "cli/ScriptFiles.h"
#include "cli/ScriptPass.h"
#include "cli/ScriptSetups.h"
#include "project/ProjectFile.h"

namespace cli {

namespace {

class Discarded : public Output {
public:
    void Write(std::string_view) override {}
    void Commit() override {}
};

class ScriptCommand {
public:
    explicit ScriptCommand(const Arguments& arguments)
        : arguments_(arguments),
          report_(MakeFindingReport(arguments.Format)),
          summary_(arguments.Lua ? "script" : "file") {}

    int Run() {
        // Every script's project file is read before any script is touched:
        // a fault in one stops the run as a usage error does.
        try {
            ScriptSetups setups(arguments_);  // the owner of the settings' files, so alive to the end
            std::vector<Script> scripts;
            for (std::string& path : Scripts(setups)) {
                ScriptSetup setup = setups.For(path);
                scripts.push_back({std::move(path), setup});
            }
            return Run(scripts);
        } catch (const project::ProjectFileError& e) {
            Complain(e.what());
            return ExitUsage;
        }
    }

private:
    struct Script {
        std::string Path;
        ScriptSetup Setup;
    };

    int Run(const std::vector<Script>& scripts) {
        if (arguments_.InPlace) {
            for (const Script& script : scripts) WriteInPlace(script);
        } else if (Checking()) {
            CheckAll(scripts);
        } else if (!scripts.empty()) {
            std::unique_ptr<Output> output =
                arguments_.OutputPath ? OpenReplacingFile(*arguments_.OutputPath) : OpenStandardOutput();
            if (Pass(scripts.front(), *output)) output->Commit();
        }
        return failed_ ? ExitFailure : 0;
    }

    bool Checking() const { return arguments_.Script.Mode == luasource::ScriptMode::Check; }

    // The inputs, with each folder of scripts replaced by the scripts below
    // it that its project files do not exclude; a plain text is only itself.
    std::vector<std::string> Scripts(ScriptSetups& setups) {
        std::vector<std::string> scripts;
        const Exclusion excluded = [&setups](const std::string& path, bool isFolder) {
            return setups.Excluded(path, isFolder);
        };
        for (const std::string& input : arguments_.Inputs) {
            if (!arguments_.Lua || input == "-" || !IsDirectory(input)) {
                scripts.push_back(input);
                continue;
            }
            try {
                for (std::string& script : LuaScriptsBelow(input, excluded)) scripts.push_back(std::move(script));
            } catch (const UnlistedFolder& e) {
                Complain(Reason(input, e.Error));
                summary_.Count(luasource::Severity::Error);
                failed_ = true;
            }
        }
        return scripts;
    }

    // The report on standard output, the summary last on standard error.
    void CheckAll(const std::vector<Script>& scripts) {
        Discarded nothing;
        for (const Script& script : scripts) {
            summary_.BeginScript();
            // A script that could not be read at all has no place to report, but it counts.
            if (!Pass(script, nothing)) summary_.Count(luasource::Severity::Error);
        }
        WriteOut(report_->Finish());
        Tell(summary_.Line());
    }

    // The file is replaced only when the whole script went through, and only where it changes.
    void WriteInPlace(const Script& script) {
        try {
            std::unique_ptr<Output> output = OpenInPlaceFile(script.Path);
            Input input(script.Path);
            if (!input.Opened() || !PassScript(input, script.Setup, arguments_, *output, Teller())) {
                failed_ = true;
                return;
            }
            input.Close();
            output->Commit();
        } catch (const OutputError& e) {
            Complain(e.what());
            failed_ = true;
        }
    }

    bool Pass(const Script& script, Output& output) {
        Input input(script.Path);
        const bool ok = input.Opened() && PassScript(input, script.Setup, arguments_, output, Teller());
        failed_ |= !ok;
        return ok;
    }

    FindingTeller Teller() {
        if (Checking()) return [this](const ScriptFinding& finding) { Report(finding); };
        if (arguments_.Repair) return [this](const ScriptFinding& finding) { WarnUnrepaired(finding); };
        return [](const ScriptFinding& finding) { Warn(finding); };
    }

    // A check's findings are its output, every one of them, faults included.
    void Report(const ScriptFinding& finding) {
        WriteOut(report_->Add(finding));
        summary_.Count(finding.Found.Level);
        failed_ = true;
    }

    // An encoding's or a decoding's findings are warnings.
    static void Warn(const ScriptFinding& finding) {
        Complain(Located(finding.File, finding.Found.Where) + "warning: " + finding.Found.Message);
    }

    // A repair's are made as it writes; what it cannot put right is told as the check's line.
    void WarnUnrepaired(const ScriptFinding& finding) {
        if (finding.Found.Fix) return;
        std::string line = warnings_->Add(finding);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        Complain(line);
    }

    // A report that cannot be written ends the run as a failure.
    static void WriteOut(const std::string& text) {
        if (!text.empty()) OpenStandardOutput()->Write(text);
    }

    const Arguments& arguments_;
    bool failed_ = false;
    std::unique_ptr<FindingReport> report_;
    std::unique_ptr<FindingReport> warnings_ = MakeTextReport();
    CheckSummary summary_;
};

}  // namespace

int RunScripts(const Arguments& arguments) { return ScriptCommand(arguments).Run(); }

}  // namespace cli
