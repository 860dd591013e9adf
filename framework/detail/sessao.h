// The steps that prepare a session of the library's database after each
// connect, shared by the first-generation data module and the
// second-generation connection holder: the role (its password from the
// library's configuration, masked in every error text), the NLS settings
// and the current company. Private to the framework.
#pragma once

#include "db/sql_dataset.h"
#include "rtl/string_list.h"

namespace framework::detail {

// Runs, with `q` (its statement replaced each time), "SET ROLE NAVIR_USER
// IDENTIFIED BY" + the role password, "BEGIN NAVIR.SET_NLS_PARAMETERS;
// END;" and SetEmpresa(empresa). A missing or unusable role password raises
// EConfigError; an error of the role statement has the password masked.
void PreparaSessao(db::TCustomSQLDataSet& q, double empresa);
// "BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;" with `empresa` as a
// floating-point number, run with `q`.
void DefineEmpresa(db::TCustomSQLDataSet& q, double empresa);
// The "DEFAULT COMPANY" value of `params` as a number; `padrao` when it is
// missing or not a number.
double EmpresaPadrao(const rtl::TStringList& params, double padrao);

}  // namespace framework::detail
