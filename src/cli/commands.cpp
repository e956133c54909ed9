/*
 * Builds the list of commands that yearend-cli can offer. Each call makes fresh objects, handed
 * over in a vector that owns them, so they are destroyed with it. A class takes part by being
 * declared in commands.h and added here; the declaration alone does not put it on the list.
 */
#include "cli/commands.h"

namespace ye::cli {

// The vector keeps the order of the push_back calls, so moving a line changes the order a caller
// sees. DosIr8aPrintCommand is left out on purpose, since it is run through "print dos-ir8a".
std::vector<std::unique_ptr<Command>> allCommands() {
  std::vector<std::unique_ptr<Command>> out;
  out.push_back(std::make_unique<InitCommand>());
  out.push_back(std::make_unique<ImportCommand>());
  out.push_back(std::make_unique<ExportCommand>());
  out.push_back(std::make_unique<DemoCommand>());
  out.push_back(std::make_unique<LoginCommand>());
  out.push_back(std::make_unique<EmployeesCommand>());
  out.push_back(std::make_unique<SetSuperPasswordCommand>());
  out.push_back(std::make_unique<MosqCommand>());
  out.push_back(std::make_unique<LinkEmployeesCommand>());
  out.push_back(std::make_unique<ParamsCommand>());
  out.push_back(std::make_unique<PrintCommand>());
  out.push_back(std::make_unique<RecalcCommand>());
  out.push_back(std::make_unique<ComputeCommand>());
  out.push_back(std::make_unique<GenerateCommand>());
  out.push_back(std::make_unique<AdjustmentCommand>());
  out.push_back(std::make_unique<CheckRecordsCommand>());
  out.push_back(std::make_unique<ImportBenefitsCommand>());
  out.push_back(std::make_unique<ImportSharesCommand>());
  out.push_back(std::make_unique<SharesCommand>());
  out.push_back(std::make_unique<Ir8sCommand>());
  out.push_back(std::make_unique<ExportXlsxCommand>());
  out.push_back(std::make_unique<EFormsCommand>());
  out.push_back(std::make_unique<QueryCommand>());
  out.push_back(std::make_unique<CheckFileCommand>());
  out.push_back(std::make_unique<MailProfileCommand>());
  out.push_back(std::make_unique<PasswordsCommand>());
  out.push_back(std::make_unique<MailCommand>());
  return out;
}

}  // namespace ye::cli
