// The clerks of the load driver. Each step is one ostrivel-host process that
// plays a UI script; while it runs, its UI log is read as its lines appear and
// each line is stamped, so that one host run that goes from a new order to its
// released container is timed step by step (the interval between the lines
// that open each step's form or dialog).
#include "escritorio.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "roteiro_container.h"

extern char** environ;

namespace load {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ContainerDigits(int proforma) { return "6" + std::to_string(proforma); }

namespace {

// A UI log line and when the driver read it (seconds after the host started).
struct Stamped {
  std::string line;
  double at = 0;
};

struct Run {
  int status = -1;  // the exit status, -1 when the host did not exit
  std::string out;  // standard output and error
  std::vector<Stamped> log;
  double seconds = 0;  // the whole run
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs ostrivel-host with `args` (after the program's name), the UI script
// `script` and the office's configuration and clock, in `dir`; reads its UI
// log every few milliseconds while it runs.
Run RunHost(const Office& office, const fs::path& dir, const std::vector<std::string>& args,
            const std::string& script) {
  fs::create_directories(dir);
  const fs::path script_path = dir / "passo.ui", log_path = dir / "passo.log",
                 out_path = dir / "out.txt";
  std::ofstream(script_path) << script;
  fs::remove(log_path);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("OSTRIVEL_UI_SCRIPT=", 0) == 0 || entry.rfind("OSTRIVEL_UI_LOG=", 0) == 0 ||
        entry.rfind("OSTRIVEL_CONFIG=", 0) == 0 || entry.rfind("OSTRIVEL_CLOCK=", 0) == 0) {
      continue;
    }
    env_text.push_back(entry);
  }
  if (!script.empty()) {
    env_text.push_back("OSTRIVEL_UI_SCRIPT=" + script_path.string());
    env_text.push_back("OSTRIVEL_UI_LOG=" + log_path.string());
  }
  env_text.push_back("OSTRIVEL_CONFIG=" + office.config);
  env_text.push_back("OSTRIVEL_CLOCK=" + office.clock);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_text = {OST_HOST_PATH, "--config", office.config, "--library",
                                        OST_OSTRIVEL_MODULE};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  Run run;
  const Clock::time_point start = Clock::now();
  auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.out = std::string("cannot start the host: ") + std::strerror(spawned);
    return run;
  }
  // The log is read from where the last read stopped; a line is taken once
  // its newline is there.
  std::string pending;
  std::streamoff offset = 0;
  auto read_log = [&] {
    std::ifstream in(log_path, std::ios::binary);
    if (!in) return;
    in.seekg(offset);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    offset += static_cast<std::streamoff>(chunk.size());
    pending += chunk;
    const double at = since();
    std::size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
      run.log.push_back({pending.substr(0, newline), at});
      pending.erase(0, newline + 1);
    }
  };
  int raw = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &raw, WNOHANG);
    read_log();
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = since();
  read_log();
  if (!pending.empty()) run.log.push_back({pending, run.seconds});
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadAll(out_path);
  return run;
}

// The first Oracle code a refused run names (its output, then its log).
std::string CodeOf(const Run& run) {
  static const std::regex code("(ORA|PLS)-[0-9]{5}");
  std::smatch m;
  if (std::regex_search(run.out, m, code)) return m.str();
  for (const Stamped& s : run.log) {
    if (std::regex_search(s.line, m, code)) return m.str();
  }
  return "";
}

std::string Describe(const Run& run) {
  std::string text = run.out;
  for (const Stamped& s : run.log) text += s.line + "\n";
  return text;
}

// From a new order to its released container, in one run of the host: the
// order from its proforma's items and with a reference of its own, saved
// (the detail closes on a new order's save and the list searches again, on
// its first row: another clerk's newer order, maybe); the order found again
// by its reference with the list's advanced search and opened; its agent and
// a new invoice, a warehouse container with two product lines, and its release for
// invoicing.
std::string ChainScript(int proforma) {
  const std::string k = std::to_string(proforma);
  const std::string digits = ContainerDigits(proforma);
  // The order's own reference at the meat plant (the company's mask
  // "FD-99999"): five digits of the proforma's, unique in the run.
  char reference[16];
  std::snprintf(reference, sizeof reference, "%05d", proforma - 100000);
  return "form F_OrdemVendaExportacao\n"
         "click B_Novo\n"
         "click B_LocalizaInvoice\n"
         "click B_Sair\n"
         "form F_OrdemVendaExportacaoDetalhe\n"
         "type DBEdit1 \"Carga " +
         k +
         "\"\n"
         "type DBEdit2 \"" +
         reference + "\"\n" + chain::SaveFromProforma(k) +
         "form F_OrdemVendaLocalizaInvoice\n"
         "pick cbOrigem \"ORDEM VENDA\"\n"
         "focus cbCampo\n"
         "pick cbCampo \"N° Ref. Frigorifico\"\n"
         "type edtConteudo \"FD-" +
         reference +
         "\"\n"
         "pick cbAcao \"Ordem Venda\"\n"
         "click B_Confirma\n" +
         chain::InvoiceAndContainer(k, "MSKU" + digits,
                                    "pick cxGrid1 \"DTVContainer row 1\"\n"
                                    "click b_LiberarFaturamento\n") +
         "dialog confirmation \"Deseja liberar para o faturamento o container MSKU " +
         digits.substr(0, 6) + "-" + digits.substr(6) +
         " ?\"\n"
         "answer Yes\n"
         "dialog information \"Liberado para o faturamento com sucesso !\"\n";
}

// The list, its newest order's detail opened and closed untouched.
std::string ListScript() {
  return "form F_OrdemVendaExportacao\n"
         "pick grdOV \"row 1\"\n"
         "click B_Altera\n"
         "click B_Sair\n"
         "form F_OrdemVendaExportacaoDetalhe\n"
         "click B_Sair\n";
}

// The chain's steps and the UI log line that ends each (the next step's form
// or dialog); the last ends with the run.
struct ChainStep {
  const char* kind;
  const char* ends_with;  // the start of the line that ends it, nullptr: the run's end
  int occurrence;         // which such line (1-based)
};
const ChainStep kChain[] = {
    {"start and list", "form F_OrdemVendaExportacaoDetalhe ", 1},
    {"new order", "form F_OrdemVendaLocalizaInvoice ", 1},
    {"find the order", "form F_OrdemVendaExportacaoDetalhe ", 2},
    {"invoice", "form F_OrdemVendaExportacaoDetalheContainer ", 1},
    {"container", "dialog confirmation \"Confirmação\" \"Deseja liberar", 1},
    {"release", nullptr, 0},
};

// Splits a chain's run into its steps: those done, then (when the run failed)
// the one it stopped in, refused. Returns the last step done ("" none).
std::string SplitChain(const Run& run, ClerkReport& report) {
  double from = 0;
  std::string last_done;
  for (const ChainStep& step : kChain) {
    double to = -1;
    if (step.ends_with == nullptr) {
      if (run.status == 0) to = run.seconds;
    } else {
      int seen = 0;
      for (const Stamped& s : run.log) {
        if (s.line.rfind(step.ends_with, 0) == 0 && ++seen == step.occurrence) {
          to = s.at;
          break;
        }
      }
    }
    if (to < 0) {
      report.steps.push_back({step.kind, run.seconds - from, true, CodeOf(run)});
      return last_done;
    }
    report.steps.push_back({step.kind, to - from, false, ""});
    from = to;
    last_done = step.kind;
  }
  return last_done;
}

}  // namespace

ClerkReport PlayClerk(const Office& office, int clerk, unsigned seed, Clock::time_point until) {
  ClerkReport report;
  std::mt19937 random(seed * 7919u + static_cast<unsigned>(clerk));
  std::discrete_distribution<int> choose({5, 3, 2});  // chain, list, certificate
  const fs::path home = fs::path(office.work) / ("caixeiro" + std::to_string(clerk));
  int chains = 0, prints = 0;
  auto note_failure = [&](const Run& run) {
    if (report.failures.size() < 3) report.failures.push_back(Describe(run));
  };
  while (Clock::now() < until) {
    const int what = choose(random);
    if (what == 0 && chains < kChainsPerClerk) {
      const int proforma = ProformaOf(clerk, ++chains);
      Run run = RunHost(office, home, {"run", "dbsync", "open-modal", "OrdemVendaExportacao"},
                        ChainScript(proforma));
      report.chains[proforma] = SplitChain(run, report);
      if (run.status != 0) note_failure(run);
    } else if (what == 1) {
      Run run = RunHost(office, home, {"run", "dbsync", "open-modal", "OrdemVendaExportacao"},
                        ListScript());
      const bool refused = run.status != 0;
      report.steps.push_back({"list and detail", run.seconds, refused, refused ? CodeOf(run) : ""});
      if (refused) note_failure(run);
    } else {
      // A certificate number of this clerk's own: clerk × 100000 + its count.
      const int number = clerk * 100000 + ++prints;
      Run run = RunHost(office, home,
                        {"run", "dbsync", "print", "ex_impressao_certificado_sanitario_dunmora",
                         std::to_string(office.loading_list), "edit_data_emissao=15/03/2026",
                         "edCertificado=" + std::to_string(number), "out"},
                        "");
      const bool refused = run.status != 0;
      report.steps.push_back({"certificate", run.seconds, refused, refused ? CodeOf(run) : ""});
      if (refused) {
        note_failure(run);
      } else {
        report.certificates.push_back(number);
      }
    }
  }
  return report;
}

}  // namespace load
