# The feedback page of the build: data/MoreApps/Feedback.html.in with the ways to reach
# the people behind this build filled in from two build settings:
#   QV_FEEDBACK_ADDRESS  a mail address that receives feedback
#   QV_PROJECT_URL       the project's page (https)
# With neither, the page says that this build has no address to send feedback to, and
# where reports go instead; it never shows an address that cannot receive mail.
#
# Included by the build (qv_write_feedback_page), or run on its own:
#   cmake -DTEMPLATE=... -DOUTPUT=... -DADDRESS=... -DPROJECT_URL=... -P FeedbackPage.cmake

# Addresses under the names reserved for examples and tests receive no mail.
function(_qv_is_reserved_domain domain result)
  string(TOLOWER "${domain}" domain)
  set(${result} FALSE PARENT_SCOPE)
  if(domain MATCHES "(^|\\.)(example|invalid|test|localhost|local)$" OR
     domain MATCHES "(^|\\.)example\\.(com|net|org)$")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Stops the configuration when a setting is not of its form, or names a host reserved for
# examples (`host_pattern` takes the host out of the value as its first group).
function(_qv_check_setting setting value form form_name host_pattern)
  if(value STREQUAL "")
    return()
  endif()
  if(NOT value MATCHES "${form}")
    message(FATAL_ERROR "${setting} \"${value}\" is not ${form_name}")
  endif()
  string(REGEX REPLACE "${host_pattern}" "\\1" host "${value}")
  _qv_is_reserved_domain("${host}" reserved)
  if(reserved)
    message(FATAL_ERROR "${setting} \"${value}\" leads nowhere: ${host} is reserved for examples")
  endif()
endfunction()

function(qv_write_feedback_page template output address project_url)
  set(intro "<p>Tell us what works for you, what does not, and what you miss. Every message is read.</p>")
  _qv_check_setting(QV_FEEDBACK_ADDRESS "${address}" "^[A-Za-z0-9._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z][A-Za-z0-9-]+$"
                    "a mail address" "^.*@(.*)$")
  _qv_check_setting(QV_PROJECT_URL "${project_url}" "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/%+=,;:@!$()*-]*)?$"
                    "an https address" "^https://([^/:]+).*$")

  if(NOT address STREQUAL "")
    set(ways "${intro}\n\n<h2 id=\"write\">Write to us</h2>\n<p><a href=\"mailto:${address}?subject=Quorvantile%20feedback\">${address}</a></p>")
    if(NOT project_url STREQUAL "")
      string(APPEND ways "\n<p>The project’s page: <a href=\"${project_url}\">${project_url}</a></p>")
    endif()
  elseif(NOT project_url STREQUAL "")
    set(ways "${intro}\n\n<h2 id=\"write\">Write to us</h2>\n<p>Feedback goes through the project’s page: <a href=\"${project_url}\">${project_url}</a></p>")
  else()
    set(ways "<p>This copy of Quorvantile was built without an address for feedback, so there is nowhere to send it from here.</p>\n<p>If Quorvantile came with your distribution, report problems where your distribution takes reports about its packages.</p>")
  endif()

  file(READ "${template}" page)
  string(REPLACE "@QV_FEEDBACK_WAYS@" "${ways}" page "${page}")
  # Written only when it changes, so that the build does not copy it again for nothing.
  set(old "")
  if(EXISTS "${output}")
    file(READ "${output}" old)
  endif()
  if(NOT old STREQUAL page)
    file(WRITE "${output}" "${page}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  qv_write_feedback_page("${TEMPLATE}" "${OUTPUT}" "${ADDRESS}" "${PROJECT_URL}")
endif()
