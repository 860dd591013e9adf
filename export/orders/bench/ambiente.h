// The setting the order benchmarks run in: a fresh copy of the demo
// database, filled by the benchmark's generator as SYSTEM, the library
// loaded in the host's session on it (load block and DBSync), and the order
// list created and shown, which also makes its detail form. The library is
// torn down as the host does before it unloads it.
#pragma once

#include <functional>
#include <memory>

#include "U_OrdemVendaExportacao.h"
#include "engine/engine.h"

namespace orders::bench {

struct Ambiente {
  explicit Ambiente(const std::function<void(engine::Connection&)>& gera);
  ~Ambiente();
  Ambiente(const Ambiente&) = delete;
  Ambiente& operator=(const Ambiente&) = delete;

  std::unique_ptr<engine::Connection> host;
  TF_OrdemVendaExportacao* lista = nullptr;
};

}  // namespace orders::bench
