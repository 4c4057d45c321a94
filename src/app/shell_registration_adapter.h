// The main window's shell entries and Help menu on the desktop components:
// ShellRegistrationAdapter gives TForm1 the real verbs, association and
// start at log-on (desktop::TShellIntegration); HelpCommandsAdapter gives
// it the real help pages and web addresses (desktop::THelpCommands).
//
// Use: replace the recorders of minimalCollaborators() before creating the
// window, then bind the window's visibility and the autorun note:
//
//   auto parts = app::minimalCollaborators();
//   auto shell = std::make_unique<app::ShellRegistrationAdapter>(program, programFile);
//   auto& integration = shell->integration();
//   parts.shell = std::move(shell);
//   parts.help = std::make_unique<app::HelpCommandsAdapter>(host, programFile);
//   app::TForm1 form(host, program, std::move(parts), options);
//   integration.MainWindowVisible = [&] { return window.isVisible(); };
//   integration.ShowAutorunNote = [&] { autorunNote.ShowModal(); };
#pragma once

#include <string>

#include "app/collaborators.h"
#include "batch/program_state.h"
#include "desktop/help_commands.h"
#include "desktop/shell_integration.h"
#include "platform/host.h"

namespace vaultine::app {

class ShellRegistrationAdapter : public ShellRegistration {
 public:
  // `settingsFile` empty: the settings file in the settings folder, as
  // TForm1 uses it. The option's state is kept in program.AutorunEnabled.
  ShellRegistrationAdapter(batch::ProgramState& program, std::string programFile,
                           std::string settingsFile = {},
                           desktop::RegistryStore& store = desktop::RegistryStore::standard(),
                           desktop::Launcher& launcher = desktop::systemLauncher());

  bool CB5Click(bool checked) override { return shell_.CB5Click(checked); }
  void Button8Click() override { shell_.Button8Click(); }
  void Button7Click() override { shell_.Button7Click(); }

  desktop::TShellIntegration& integration() { return shell_; }

 private:
  desktop::TShellIntegration shell_;
};

class HelpCommandsAdapter : public HelpCommands {
 public:
  HelpCommandsAdapter(platform::Host& host, const std::string& programFile,
                      desktop::RegistryStore& store = desktop::RegistryStore::standard(),
                      desktop::Launcher& launcher = desktop::systemLauncher());

  void SE13Click() override { help_.SE13Click(); }
  void SE7Click() override { help_.SE7Click(); }
  void Posezunequestion1Click() override { help_.Posezunequestion1Click(); }
  void AideHtml1Click() override { help_.AideHtml1Click(); }
  void AideHtml2Click() override { help_.AideHtml2Click(); }
  void Siteinternet1Click() override { help_.Siteinternet1Click(); }

  desktop::THelpCommands& commands() { return help_; }

 private:
  desktop::THelpCommands help_;
};

}  // namespace vaultine::app
