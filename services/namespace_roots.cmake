# The namespace roots of the service bindings: build settings, the same in both
# libraries, handed to the binding generator as named values. Every binding of
# the system is generated through ost_service_binding, which gives it all six;
# a binding's data declares the roots it uses (`root DataContractRoot;`).
# Included from the top level before any area, since bindings live in several.

set(OST_SOAP_DATA_CONTRACT_ROOT "http://schemas.datacontract.org/" CACHE STRING
  "Root of the transport-management service's data-contract namespaces")
set(OST_SOAP_SERIALIZATION_ROOT "http://schemas.microsoft.com/" CACHE STRING
  "Root of the transport-management serializer's own namespaces")
set(OST_SOAP_SERVICE_ROOT "http://tempuri.org/" CACHE STRING
  "Default namespace of the transport-management port types")
set(OST_SOAP_RAVEX_ROOT "http://ravex.invalid/" CACHE STRING
  "Root of the route-monitoring service's address")
set(OST_SOAP_PAMCARD_NAMESPACE "http://pamcard.invalid/webservice" CACHE STRING
  "Namespace of the freight-payment service")
set(OST_SOAP_SAFETRACE_ROOT "http://safetrace.invalid/" CACHE STRING
  "Namespace of the meat-traceability reader service")

# Setting and the name the binding data knows it by. Each root but the
# freight-payment namespace ends with "/"; none holds a quote or a backslash.
set(OST_BINDING_ROOT_NAMES
  DATA_CONTRACT_ROOT DataContractRoot
  SERIALIZATION_ROOT SerializationRoot
  SERVICE_ROOT ServiceRoot
  RAVEX_ROOT RavexRoot
  PAMCARD_NAMESPACE PamcardNamespace
  SAFETRACE_ROOT SafeTraceRoot)
set(OST_BINDING_ROOTS)
set(_ost_roots_defs)
set(_ost_roots ${OST_BINDING_ROOT_NAMES})
while(_ost_roots)
  list(POP_FRONT _ost_roots setting name)
  set(value "${OST_SOAP_${setting}}")
  if(NOT setting STREQUAL "PAMCARD_NAMESPACE" AND NOT value MATCHES "/$")
    message(FATAL_ERROR "OST_SOAP_${setting} must end with \"/\": ${value}")
  endif()
  if(value MATCHES "[\"\\\\]")
    message(FATAL_ERROR "OST_SOAP_${setting} must not contain a quote or a backslash")
  endif()
  list(APPEND OST_BINDING_ROOTS "${name}=${value}")
  list(APPEND _ost_roots_defs "OST_SOAP_${setting}=\"${value}\"")
endwhile()

# The values the build gave, for tests that check the bindings' namespaces.
add_library(ost_binding_roots INTERFACE)
target_compile_definitions(ost_binding_roots INTERFACE ${_ost_roots_defs})

# ost_service_binding(TARGET t UNIT u FILES f...): ost_soap_binding with the
# system's roots.
function(ost_service_binding)
  ost_soap_binding(${ARGN} ROOTS ${OST_BINDING_ROOTS})
endfunction()
