-- Users and the role of the host's reference database.
--
-- Run through SQL*Plus or ostrivel-dbbuild with these substitution variables
-- defined (their values come from the configuration file, never from here):
--   schema_password  password of the locked schema owners
--   role_password    password of the role NAVIR_USER
--   host_user        the database user the host logs on as
--   host_password    that user's password

-- Schema owners hold the objects; nobody logs on as them.
CREATE USER NAVIR IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_VEN IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_FIN IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_FIS IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_MAT IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_PCP IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_GER IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_RH IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_PEC IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
CREATE USER NAVIR_FRO IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;

-- The application role: the host enables it with SET ROLE after logon.
CREATE ROLE NAVIR_USER IDENTIFIED BY "&&role_password";

-- The host's login.
CREATE USER &&host_user IDENTIFIED BY "&&host_password";
GRANT CREATE SESSION TO &&host_user;
GRANT NAVIR_USER TO &&host_user;

-- A demo user with read-only rights (see 90_demo.sql); it logs on through
-- trusted connections only.
CREATE USER CONSULTA IDENTIFIED BY "&&schema_password" ACCOUNT LOCK;
GRANT CREATE SESSION TO CONSULTA;
GRANT NAVIR_USER TO CONSULTA;
