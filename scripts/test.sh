#!/usr/bin/env bash
# The README's second command: set-up, then every test suite through ctest
# (the engine's own suites run there on both backends), then the suites that
# copy the demo database once more on a throw-away PostgreSQL cluster
# (OSTRIVEL_TEST_BACKEND=postgresql: database/tests/fixture.h builds the demo
# database there once per test process and gives each test a copy of it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
build_dir=${OST_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" "$@"

# The suites that copy the demo database (and those of the db layer, the
# reports and the framework's bridge on an engine database of their own), and
# those of them left out of the server's pass while they do not pass on the
# server (docs/architecture.md, "Suites left out on the server", says why).
demo_suites=(db_engine_tests report_db_tests framework_bridge_tests database_tests host_tests
  chain_tests clerks_tests
  export_orders_forms_tests export_orders_host_tests export_orders_view_tests export_settings_compra_tests
  export_settings_forms_tests export_settings_host_tests export_shipping_docs_anexos_tests
  export_shipping_documentos_tests export_shipping_email_tests export_shipping_ficha_tests
  export_shipping_leitura_tests libraries_ostrivel_2_export_tests libraries_ostrivel_2_host_tests
  libraries_reference_tests libraries_view_module_tests printing_dual_layout_host_tests
  printing_dual_layout_tests printing_editions_host_tests printing_editions_tests
  printing_single_editions_host_tests reports_statement_reference_tests)
left_out=()  # none today: every one of them passes on the server
on_server=()
for s in "${demo_suites[@]}"; do
  [[ " ${left_out[*]} " == *" $s "* ]] || on_server+=("$s")
done
if [ ${#on_server[@]} -eq 0 ]; then
  echo "test: the suites of the demo database do not run on the server yet: they do not pass" \
    "there (docs/architecture.md, \"Suites left out on the server\")"
  exit 0
fi
echo "test: the suites of the demo database on PostgreSQL: ${on_server[*]}"
regex="^($(IFS='|'; echo "${on_server[*]}"))\$"
OSTRIVEL_TEST_BACKEND=postgresql ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" \
  -R "$regex" "$@"
