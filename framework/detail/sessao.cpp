#include "detail/sessao.h"

#include <cctype>
#include <optional>
#include <string>

#include "U_DataModule_Library.h"
#include "rtl/config.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

namespace framework::detail {

namespace {

// The role password from the configuration. It goes into the statement's
// text (SET ROLE takes no bind), so only letters and digits are accepted.
std::string RolePassword() {
  const std::optional<std::string> password =
      rtl::Configuration::Current().Value(kLibrarySection, kRolePasswordKey);
  const std::string where = std::string("[") + kLibrarySection + "] " + kRolePasswordKey;
  if (!password || password->empty()) {
    throw rtl::EConfigError("The role password is not configured (" + where + ")");
  }
  for (unsigned char c : *password) {
    if (!std::isalnum(c)) {
      throw rtl::EConfigError("The role password (" + where + ") may hold only letters and digits");
    }
  }
  return *password;
}

std::string Masked(std::string text, const std::string& secret) {
  return rtl::StringReplace(text, secret, "********", rtl::ReplaceFlags::ReplaceAll);
}

}  // namespace

void PreparaSessao(db::TCustomSQLDataSet& q, double empresa) {
  const std::string password = RolePassword();
  q.SQL().SetText("SET ROLE NAVIR_USER IDENTIFIED BY " + password);
  try {
    q.ExecSQL();
  } catch (const rtl::EDBEngineError& e) {
    throw rtl::EDBEngineError(e.ErrorCode(), Masked(e.EngineText(), password),
                              Masked(e.Message(), password));
  } catch (const rtl::Exception& e) {
    throw rtl::EDatabaseError(Masked(e.Message(), password));
  }
  q.SQL().SetText("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  q.ExecSQL();
  DefineEmpresa(q, empresa);
}

void DefineEmpresa(db::TCustomSQLDataSet& q, double empresa) {
  q.SQL().SetText("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;");
  q.ParamByName("empresa").SetAsFloat(empresa);
  q.ExecSQL();
}

double EmpresaPadrao(const rtl::TStringList& params, double padrao) {
  return rtl::TryStrToFloat(params.Values("DEFAULT COMPANY")).value_or(padrao);
}

}  // namespace framework::detail
