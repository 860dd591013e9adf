// Two libraries in one process, each with its own copy of the SOAP layer and
// the bindings: loading one registers nothing in the other.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class Module {
 public:
  explicit Module(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) ADD_FAILURE() << dlerror();
  }
  ~Module() {
    if (handle_) dlclose(handle_);
  }
  template <typename R>
  R Call(const char* name) {
    auto fn = reinterpret_cast<R (*)()>(dlsym(handle_, name));
    if (!fn) throw std::runtime_error(std::string("missing ") + name);
    return fn();
  }

 private:
  void* handle_;
};

// The port types both libraries register, in the order of their loads.
const std::string kPorts =
    "SiviraFullWebServiceSoap SiviraFullWebServiceHttpGet SiviraFullWebServiceHttpPost "
    "LeitorCarnesWS IVQZCep ICargas INFe ICTe IMDFe InvoiceCareServicesSoap IVQZ "
    "VisiLog_Rotas_PRO_WSSoap WSTransacional";

TEST(TwoLibraries, KeepSeparateRegistriesAndGuards) {
  Module a(OST_MODULE_A);
  Module b(OST_MODULE_B);
  a.Call<void>("ost_test_load");
  // Ostrivel: 64 route-monitoring calls first, 3 + 4 of the traceability
  // reader and the postal-code lookup, 1,056 of the cargo port, 405 of the
  // NF-e port, 557 of the CT-e port, 206 of the MDF-e port, 5 + 4 + 3 + 10 of
  // the others and 2 of the endorsement interface; thirteen port types with
  // 262 operations plus that one with its seven, after freight payment.
  EXPECT_EQ(a.Call<int>("ost_test_log_size"), 2319);
  EXPECT_EQ(a.Call<int>("ost_test_interfaces"), 14);
  EXPECT_EQ(a.Call<int>("ost_test_operations"), 269);
  EXPECT_EQ(std::string(a.Call<const char*>("ost_test_ports")), kPorts + " ATMWebSvrPortType");
  EXPECT_EQ(a.Call<int>("ost_test_finds_own_cargo_record"), 1);
  EXPECT_EQ(b.Call<int>("ost_test_finds_own_cargo_record"), 0);
  EXPECT_EQ(a.Call<int>("ost_test_route_monitoring_first"), 1);
  EXPECT_EQ(a.Call<int>("ost_test_bank_slip_entries"), 95);
  EXPECT_EQ(b.Call<int>("ost_test_bank_slip_entries"), 0);
  EXPECT_EQ(a.Call<int>("ost_test_finds_own_request"), 1);
  EXPECT_EQ(b.Call<int>("ost_test_log_size"), 0);
  EXPECT_EQ(b.Call<int>("ost_test_finds_own_request"), 0);

  b.Call<void>("ost_test_load");
  EXPECT_EQ(b.Call<int>("ost_test_log_size"), 2317);  // no endorsement interface
  EXPECT_EQ(b.Call<int>("ost_test_interfaces"), 13);
  EXPECT_EQ(b.Call<int>("ost_test_operations"), 262);
  EXPECT_EQ(std::string(b.Call<const char*>("ost_test_ports")), kPorts);
  EXPECT_EQ(b.Call<int>("ost_test_finds_own_cargo_record"), 1);
  EXPECT_EQ(b.Call<int>("ost_test_route_monitoring_first"), 1);
  EXPECT_EQ(b.Call<int>("ost_test_bank_slip_entries"), 95);
  EXPECT_EQ(b.Call<int>("ost_test_finds_own_request"), 1);
  EXPECT_EQ(a.Call<int>("ost_test_log_size"), 2319);

  // Unload and load again: finalization re-armed each guard, nothing withdrawn;
  // the bank-slip lists are freed and built anew.
  a.Call<void>("ost_test_unload");
  EXPECT_EQ(a.Call<int>("ost_test_bank_slip_entries"), 0);
  a.Call<void>("ost_test_load");
  EXPECT_EQ(a.Call<int>("ost_test_log_size"), 2 * 2319);
  EXPECT_EQ(a.Call<int>("ost_test_interfaces"), 14);
  EXPECT_EQ(a.Call<int>("ost_test_bank_slip_entries"), 95);
  EXPECT_EQ(b.Call<int>("ost_test_log_size"), 2317);
}

}  // namespace
