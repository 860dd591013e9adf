/*
 * Construction runs data, library, then list; destruction frees the list, then the library.
 */
#include "ambiente.h"

#include <string>

#include "Ostrivel.h"
#include "fixture.h"

namespace orders::bench {

Ambiente::Ambiente(const std::function<void(engine::Connection&)>& gera) {
  database::testing::InstallTestConfiguration();
  const std::string path = database::testing::FreshDatabase();
  host = database::testing::OpenHostSession(path);
  auto dono = database::testing::OpenAs(path, "SYSTEM");
  // The rows must be in before `Show` below, whose first search reads them.
  gera(*dono);
  Ostrivel::LoadBlock();
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  lista = vcl::Create<TF_OrdemVendaExportacao>(vcl::Application(), "F_OrdemVendaExportacao");
  lista->Show();
}

Ambiente::~Ambiente() {
  // `host`, a member, is destroyed only after this body, so its session outlasts both calls.
  lista->Free();
  Ostrivel::LibExit();
}

}  // namespace orders::bench
