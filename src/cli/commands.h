/*
 * Declares the command classes, which all have the same shape: they override the four pure virtual
 * methods of Command and add no state of their own. The bodies live in the command sources, and
 * allCommands() creates the listed ones.
 */
#pragma once

#include "cli/command.h"

namespace ye::cli {

// Stamps out one class declaration. All four overrides must then be defined for the class, or the
// program does not link. The macro is undefined again below so that it does not leak into the
// files that include this header.
#define YE_COMMAND(Class)                            \
  class Class : public Command {                     \
   public:                                           \
    QString name() const override;                   \
    QString summary() const override;                \
    void setup(QCommandLineParser& parser) override; \
    int run(QCommandLineParser& parser) override;    \
  };

YE_COMMAND(InitCommand)
YE_COMMAND(ImportCommand)
YE_COMMAND(ExportCommand)
YE_COMMAND(DemoCommand)
YE_COMMAND(LoginCommand)
YE_COMMAND(EmployeesCommand)
YE_COMMAND(SetSuperPasswordCommand)
YE_COMMAND(MosqCommand)
YE_COMMAND(LinkEmployeesCommand)
YE_COMMAND(ParamsCommand)
YE_COMMAND(PrintCommand)
YE_COMMAND(EFormsCommand)
YE_COMMAND(RecalcCommand)
YE_COMMAND(ComputeCommand)
YE_COMMAND(GenerateCommand)
YE_COMMAND(AdjustmentCommand)
YE_COMMAND(CheckRecordsCommand)
YE_COMMAND(ImportBenefitsCommand)
YE_COMMAND(ImportSharesCommand)
YE_COMMAND(SharesCommand)
YE_COMMAND(Ir8sCommand)
YE_COMMAND(ExportXlsxCommand)
YE_COMMAND(QueryCommand)
YE_COMMAND(CheckFileCommand)
// Not listed on its own: "print dos-ir8a" runs it.
YE_COMMAND(DosIr8aPrintCommand)
YE_COMMAND(MailProfileCommand)
YE_COMMAND(PasswordsCommand)
YE_COMMAND(MailCommand)

#undef YE_COMMAND

}  // namespace ye::cli
