// Unit U_Global_Library: TGlobal_Library (global instance Global_Library),
// the never-shown holder of the second generation's own connection to the
// library's database, DBXConnection, with the after-connect steps that
// prepare its session, a second connection SQLconectionThreads that nothing
// in the library connects, and the grid styles and image lists the
// second-generation views share.
//
// The holder's creator (the direct purchase-order list) owns it, opens it
// through ConectaGlobal_Library and frees it when it goes; every
// second-generation routine and form reaches it through GlobalLibrary(),
// which raises a clear error while none exists. Global_Library reads as
// nullptr once the holder is freed.
//
// The design-time database, user and password and the point-of-sale user's
// password come from the library's section of the shared configuration
// (docs/decisions.md), never from the source.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "db/firedac.h"
#include "vcl/cxstyles.h"
#include "vcl/forms.h"

class TGlobal_Library : public vcl::TForm {
 public:
  TGlobal_Library();
  ~TGlobal_Library() override;
  const char* ClassName() const override { return "TGlobal_Library"; }

  // Closes SQLconectionThreads.
  void FormCreate(vcl::TObject* Sender);
  // Unless FePDVOFFLine: enables the role, runs the NLS settings and sets
  // the company from the connection's "DEFAULT COMPANY" (0 when missing or
  // not a number), with one query on the connection that connected.
  void DBXConnectionAfterConnect(db::TCustomConnection& Sender);
  // Makes `codigo_empresa` the current company of DBXConnection's session.
  void SetEmpresa(double codigo_empresa);
  // Appends `msg` to the log file of `Nome` in the executable's folder
  // "LogPDV/" (see the unit's source); write errors raise EInOutError.
  void SaveLog(const std::string& msg, const std::string& Nome);
  // The parameters of SQLconectionThreads before it connects: the
  // point-of-sale user's in offline mode, DBXConnection's otherwise.
  void SQLconectionThreadsBeforeConnect(db::TCustomConnection& Sender);
  // The after-connect steps on SQLconectionThreads.
  void SQLconectionThreadsAfterConnect(db::TCustomConnection& Sender);

  // Not components of the form layer: the holder owns them.
  std::unique_ptr<db::TFDConnection> DBXConnection;
  std::unique_ptr<db::TFDConnection> SQLconectionThreads;
  // Offline point-of-sale mode; nothing in this library sets it.
  bool FePDVOFFLine = false;

  vcl::TcxStyleRepository* Main_StyleRepository;
  // cxStyle1 .. cxStyle23.
  vcl::TcxStyle* cxStyles[23];
  vcl::TcxGridTableViewStyleSheet* Default;
  vcl::TcxGridTableViewStyleSheet* Default2;
  vcl::TComponent* ImageListPneus;
  vcl::TComponent* ImageListVeiculos;
};

extern TGlobal_Library* Global_Library;

// The holder, or an error when none exists (a second-generation routine or
// form used before its creator made it).
TGlobal_Library& GlobalLibrary();

// The connection contract of the holder's creators: creates Global_Library,
// owned by `Dono`, when none exists; unless DBXConnection is already open
// on the same database and user, closes it, sets its database, user name,
// password and "DEFAULT COMPANY" from Database1's "SERVER NAME", "USER
// NAME", "PASSWORD" and "DEFAULT COMPANY" and opens it. Then binds
// F_PesquisaGlobalXE's query to DBXConnection when it has no connection.
TGlobal_Library& ConectaGlobal_Library(vcl::TComponent& Dono);
// The same contract with the server name, user name, password and default
// company given (the creators that take them as arguments).
TGlobal_Library& ConectaGlobal_Library(vcl::TComponent& Dono, const std::string& AServerName,
                                       const std::string& AUserName, const std::string& APassword,
                                       const std::string& ADefaultCompany);

namespace framework::detail {
// A second-generation query on DBXConnection with `lines` as its statement
// (a FabricaConsulta); the holder's error while none exists.
std::unique_ptr<db::TCustomSQLDataSet> NovaConsultaXE(std::initializer_list<std::string> lines);
}  // namespace framework::detail

// The configuration keys the holder reads in the library's section.
inline constexpr const char* kPdvPasswordKey = "pdv_password";
