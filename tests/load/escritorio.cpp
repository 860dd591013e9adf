// The clerks of the load driver. A clerk sits at one ostrivel-host process
// for a sitting of several steps, as a clerk keeps the program open between
// tasks: the host's run plays the steps one after the other in one session
// (each an export of the library and its part of one UI script). While it
// runs, its UI log and its standard output are read as their lines appear and
// each line is stamped, so that every step is timed: the host's start until
// its DBSync, each export until the host says it ended, and an order chain's
// steps by the lines that open each step's form or dialog.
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
  std::vector<Stamped> out_lines;  // the output's lines, stamped as they appeared
  double seconds = 0;              // the whole run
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
  // A file is read from where its last read stopped; a line is taken once its
  // newline is there.
  struct Follow {
    const fs::path& path;
    std::vector<Stamped>& lines;
    std::string pending;
    std::streamoff offset = 0;
  };
  Follow log{log_path, run.log, {}, 0}, out{out_path, run.out_lines, {}, 0};
  auto read = [&](Follow& f) {
    std::ifstream in(f.path, std::ios::binary);
    if (!in) return;
    in.seekg(f.offset);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    f.offset += static_cast<std::streamoff>(chunk.size());
    f.pending += chunk;
    const double at = since();
    std::size_t newline;
    while ((newline = f.pending.find('\n')) != std::string::npos) {
      f.lines.push_back({f.pending.substr(0, newline), at});
      f.pending.erase(0, newline + 1);
    }
  };
  int raw = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &raw, WNOHANG);
    read(log);
    read(out);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = since();
  for (Follow* f : {&log, &out}) {
    read(*f);
    if (!f->pending.empty()) f->lines.push_back({f->pending, run.seconds});
  }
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

// A step of a sitting: an order chain on a proforma, the list with a detail,
// or a certificate print with a number of the clerk's own.
struct Step {
  enum Kind { kChain, kList, kCertificate } kind;
  int number = 0;  // the chain's proforma, the certificate's number
};

// The host's arguments (after "run dbsync") and the UI script of a step.
void AddStep(const Office& office, const Step& step, std::vector<std::string>& args,
             std::string& script) {
  switch (step.kind) {
    case Step::kChain:
      args.insert(args.end(), {"open-modal", "OrdemVendaExportacao"});
      script += ChainScript(step.number);
      break;
    case Step::kList:
      args.insert(args.end(), {"open-modal", "OrdemVendaExportacao"});
      script += ListScript();
      break;
    case Step::kCertificate:
      args.insert(args.end(), {"print", "ex_impressao_certificado_sanitario_dunmora",
                               std::to_string(office.loading_list), "edit_data_emissao=15/03/2026",
                               "edCertificado=" + std::to_string(step.number), "out"});
      break;
  }
}

// The chain's steps after the list's opening and the UI log line that ends
// each (the next step's form or dialog, counted from the chain's own list);
// the release ends with the export.
struct ChainStep {
  const char* kind;
  const char* ends_with;  // the start of the line that ends it, nullptr: the export's end
  int occurrence;         // which such line (1-based)
};
const ChainStep kChain[] = {
    {"open the list", "form F_OrdemVendaExportacaoDetalhe ", 1},
    {"new order", "form F_OrdemVendaLocalizaInvoice ", 1},
    {"find the order", "form F_OrdemVendaExportacaoDetalhe ", 2},
    {"invoice", "form F_OrdemVendaExportacaoDetalheContainer ", 1},
    {"container", "dialog confirmation \"Confirmação\" \"Deseja liberar", 1},
    {"release", nullptr, 0},
};

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The UI log's lines of each export of a sitting: every export opens the
// order list first (a print shows no form), so its lines run from one
// "form F_OrdemVendaExportacao " line to the next.
std::vector<std::vector<Stamped>> LinesByExport(const Run& run) {
  std::vector<std::vector<Stamped>> exports;
  for (const Stamped& s : run.log) {
    if (StartsWith(s.line, "form F_OrdemVendaExportacao ")) exports.emplace_back();
    if (!exports.empty()) exports.back().push_back(s);
  }
  return exports;
}

// Splits a chain's export, from `from` to its end `to` (< 0: not reached),
// into its steps: those done, then the one it stopped in, refused. Returns
// the last step done ("" none).
std::string SplitChain(const Run& run, const std::vector<Stamped>& lines, double from, double to,
                       ClerkReport& report) {
  std::string last_done;
  for (const ChainStep& step : kChain) {
    double end = -1;
    if (step.ends_with == nullptr) {
      end = to;
    } else {
      int seen = 0;
      for (const Stamped& s : lines) {
        if (StartsWith(s.line, step.ends_with) && ++seen == step.occurrence) {
          end = s.at;
          break;
        }
      }
    }
    if (end < 0) {
      report.steps.push_back({step.kind, run.seconds - from, true, CodeOf(run)});
      return last_done;
    }
    report.steps.push_back({step.kind, end - from, false, ""});
    from = end;
    last_done = step.kind;
  }
  return last_done;
}

// Times the steps of a sitting's run: the host's start until its DBSync, then
// each export until the host's line that ends it ("Form …: closed", "Print
// …"; a print aborted is refused). The first step not ended is refused (the
// run stopped there); those after it were never played.
void SplitSitting(const Run& run, const std::vector<Step>& steps, ClerkReport& report) {
  struct End {
    double at;
    bool aborted;
  };
  std::vector<End> ends;  // the start's, then each export's
  for (const Stamped& s : run.out_lines) {
    if (ends.empty() ? StartsWith(s.line, "DBSync: ")
                     : StartsWith(s.line, "Form ") || StartsWith(s.line, "Print ")) {
      ends.push_back({s.at, s.line.find(": aborted") != std::string::npos});
    }
  }
  if (ends.empty()) {
    report.steps.push_back({"start", run.seconds, true, CodeOf(run)});
    return;
  }
  report.steps.push_back({"start", ends[0].at, false, ""});
  const std::vector<std::vector<Stamped>> lines = LinesByExport(run);
  std::size_t form_exports = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const double from = ends[i].at;
    const bool ended = i + 1 < ends.size();
    const double to = ended ? ends[i + 1].at : -1;
    if (step.kind == Step::kChain) {
      static const std::vector<Stamped> none;
      const std::vector<Stamped>& own = form_exports < lines.size() ? lines[form_exports] : none;
      report.chains[step.number] = SplitChain(run, own, from, to, report);
    } else {
      const char* kind = step.kind == Step::kList ? "list and detail" : "certificate";
      const bool done = ended && !ends[i + 1].aborted;
      report.steps.push_back({kind, (ended ? to : run.seconds) - from, !done,
                              done    ? ""
                              : ended ? "aborted"
                                      : CodeOf(run)});
      if (done && step.kind == Step::kCertificate) report.certificates.push_back(step.number);
    }
    form_exports += step.kind != Step::kCertificate;
    if (!ended) return;
  }
  // Every step ended, yet the run failed after them (at LibExit, or with a
  // line of the script never used).
  if (run.status != 0) report.steps.push_back({"end of the run", 0, true, CodeOf(run)});
}

}  // namespace

ClerkReport PlayClerk(const Office& office, int clerk, unsigned seed, Clock::time_point until) {
  ClerkReport report;
  std::mt19937 random(seed * 7919u + static_cast<unsigned>(clerk));
  std::discrete_distribution<int> choose({5, 3, 2});  // chain, list, certificate
  const fs::path home = fs::path(office.work) / ("caixeiro" + std::to_string(clerk));
  int chains = 0, prints = 0;
  while (Clock::now() < until) {
    std::vector<Step> steps;
    std::vector<std::string> args = {"run", "dbsync"};
    std::string script;
    while (static_cast<int>(steps.size()) < office.sitting) {
      const int what = choose(random);
      Step step{Step::kList};
      if (what == 0 && chains < office.chains_per_clerk) {
        step = {Step::kChain, ProformaOf(clerk, ++chains)};
      } else if (what == 2 || what == 0) {
        // A certificate number of this clerk's own: clerk × 100000 + its count.
        step = {Step::kCertificate, clerk * 100000 + ++prints};
      }
      AddStep(office, step, args, script);
      steps.push_back(step);
    }
    const Run run = RunHost(office, home, args, script);
    SplitSitting(run, steps, report);
    if (run.status != 0 && report.failures.size() < 3) report.failures.push_back(Describe(run));
  }
  return report;
}

}  // namespace load
