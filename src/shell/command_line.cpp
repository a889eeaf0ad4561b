#include "shell/command_line.h"

namespace vx {

namespace {

std::string Complaint(const CommandLineRules& rules, std::string_view what) {
  return std::string(rules.programName) + ": " + std::string(what) + " (try --help)";
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

enum class Option {
  help,
  version,
  dataDir,
  checkMibs,
  exportJournal,
  mibs,
  installService,
  uninstallService,
  service,
  unknown
};

Option ServiceOptionNamed(std::string_view name) {
  if (name == "--install-service") return Option::installService;
  if (name == "--uninstall-service") return Option::uninstallService;
  if (name == "--service") return Option::service;
  return Option::unknown;
}

ProgramMode ServiceModeOf(Option option) {
  if (option == Option::installService) return ProgramMode::installService;
  if (option == Option::uninstallService) return ProgramMode::uninstallService;
  return ProgramMode::service;
}

Option OptionNamed(std::string_view name, const CommandLineRules& rules) {
  if (rules.serviceOptions && ServiceOptionNamed(name) != Option::unknown) {
    return ServiceOptionNamed(name);
  }
  if (name == "--help") return Option::help;
  if (name == "--version") return Option::version;
  if (name == "--data-dir") return Option::dataDir;
  if (name == "--check-mibs") return Option::checkMibs;
  if (name == "--export") return Option::exportJournal;
  if (name == "--mibs") return Option::mibs;
  return Option::unknown;
}

bool TakesValue(Option option) {
  return option == Option::dataDir || option == Option::exportJournal || option == Option::mibs;
}

bool IsOperand(std::string_view argument) { return argument.size() < 2 || argument[0] != '-'; }

// Stores a value once; false when the option already had one.
bool StoreOnce(std::optional<std::string>& slot, std::string_view value) {
  if (slot) return false;
  slot = std::string(value);
  return true;
}

// Sets the mode of a mode option; the complaint when another mode (or the same) was set before.
std::string EnterMode(const CommandLineRules& rules, CommandLine& line, ProgramMode mode,
                      std::string_view name, std::string_view& modeName) {
  if (line.mode == mode) return Complaint(rules, "option " + Quoted(name) + " is given twice");
  if (line.mode != ProgramMode::receive) {
    return Complaint(
        rules, "options " + Quoted(modeName) + " and " + Quoted(name) + " cannot be combined");
  }
  line.mode = mode;
  modeName = name;
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments,
                             const CommandLineRules& rules) {
  CommandLine line;
  std::vector<std::string_view> operands;
  std::string_view modeName;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded || IsOperand(argument)) {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const Option option = OptionNamed(name, rules);
    if (option == Option::unknown || (equals != std::string_view::npos && !TakesValue(option))) {
      line.error = Complaint(rules, "unknown argument " + Quoted(argument));
      break;
    }
    std::string_view value;
    if (TakesValue(option)) {
      if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      if (value.empty()) {
        line.error = Complaint(rules, "option " + Quoted(name) + " needs a value");
        break;
      }
    }
    switch (option) {
      case Option::help:
        line.mode = ProgramMode::help;
        return line;
      case Option::version:
        line.mode = ProgramMode::version;
        return line;
      case Option::dataDir:
        if (!StoreOnce(line.dataDir, value)) {
          line.error = Complaint(rules, "option " + Quoted(name) + " is given twice");
        }
        break;
      case Option::checkMibs:
        line.error = EnterMode(rules, line, ProgramMode::checkMibs, name, modeName);
        break;
      case Option::exportJournal:
        line.error = EnterMode(rules, line, ProgramMode::exportJournal, name, modeName);
        if (!line.error.empty()) break;
        if (value == "csv") {
          line.exportFormat = ExportFormat::csv;
        } else if (value == "jsonl") {
          line.exportFormat = ExportFormat::jsonl;
        } else {
          line.error =
              Complaint(rules, "unknown export format " + Quoted(value) + ", csv or jsonl");
        }
        break;
      case Option::mibs:
        if (!StoreOnce(line.mibsDir, value)) {
          line.error = Complaint(rules, "option " + Quoted(name) + " is given twice");
        }
        break;
      case Option::installService:
      case Option::uninstallService:
      case Option::service:
        line.error = EnterMode(rules, line, ServiceModeOf(option), name, modeName);
        break;
      case Option::unknown:
        break;
    }
  }
  if (!line.error.empty()) return line;
  if (line.mibsDir && line.mode != ProgramMode::exportJournal) {
    line.error = Complaint(rules, "option '--mibs' works only with --export");
    return line;
  }
  // Only the check and the export take an operand, and one at most.
  const bool takesOperand =
      line.mode == ProgramMode::checkMibs || line.mode == ProgramMode::exportJournal;
  for (size_t i = 0; i < operands.size(); ++i) {
    if (!takesOperand || i > 0) {
      line.error = Complaint(rules, "unknown argument " + Quoted(operands[i]));
      return line;
    }
    if (operands[i].empty()) {
      line.error = Complaint(rules, "an empty folder or file name");
      return line;
    }
    line.operand = std::string(operands[i]);
  }
  return line;
}

}  // namespace vx
