// Unit U_DataModule_Library: TDataModule_Library (global instance
// DataModule_Library), the library's first-generation connection Database1
// that every query of the framework reaches as "Data_Base", the translation
// dispatcher of the list, detail and print bases, and the grid pack's
// localizer. The load block creates it, owned by the application object;
// DBSync binds Database1 to the host's handle.
//
// The role password that Database1AfterConnect enables and the design-time
// server, user and password come from the library's section of the shared
// configuration (docs/decisions.md), never from the source.
#pragma once

#include <memory>
#include <string>

#include "db/database.h"
#include "i18n/translator.h"
#include "vcl/component.h"
#include "vcl/cxlocalizer.h"

class TDataModule_Library : public vcl::TComponent {
 public:
  TDataModule_Library();
  ~TDataModule_Library() override;
  const char* ClassName() const override { return "TDataModule_Library"; }
  void AfterConstruction() override;

  // Loads the localizer file beside the host executable, when there is one.
  void DataModuleCreate(vcl::TObject* Sender);
  // Loads `path` into cxLocalizer, selects its language 1 (counted from 0)
  // and activates it; a missing file leaves the pack's built-in texts.
  void CarregaTraducao(const std::string& path);
  // Enables the role, runs the NLS settings and sets the company from the
  // connection's "DEFAULT COMPANY" (1 when missing or not a number).
  void Database1AfterConnect(db::TCustomConnection& Sender);
  // Makes `codigo_empresa` the session's current company.
  void SetEmpresa(double codigo_empresa);

  i18n::TsiLangDispatcher* siLangDispatcher_Main;
  vcl::TcxLocalizer* cxLocalizer;
  // Not a component of the form layer: the data module owns it.
  std::unique_ptr<db::TDatabase> Database1;

  // The localizer file's path: the host executable's folder followed by
  // "traducaodevexpress.ini".
  static std::string TraducaoDevExpressPath();
};

extern TDataModule_Library* DataModule_Library;

// The configuration section and keys the data module reads.
inline constexpr const char* kLibrarySection = "Ostrivel";
inline constexpr const char* kRolePasswordKey = "role_password";
