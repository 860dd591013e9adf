-- Schema NAVIR_RH: people (employees).

-- Employees; USERNAME is the database user of the employee, if any;
-- SITUACAO 'A' active, 'I' inactive.
CREATE TABLE NAVIR_RH.FUNCIONARIO (
  CODIGO_FUNCIONARIO NUMBER(10) NOT NULL,
  NOME               VARCHAR2(100) NOT NULL,
  USERNAME           VARCHAR2(30),
  SITUACAO           VARCHAR2(1) DEFAULT 'A' NOT NULL,
  -- The employee's entity in NAVIR_VEN.ENTIDADE (its e-mail account).
  ID_ENTIDADE        NUMBER(10),
  CONSTRAINT PK_FUNCIONARIO PRIMARY KEY (CODIGO_FUNCIONARIO)
);

GRANT SELECT ON NAVIR_RH.FUNCIONARIO TO NAVIR_USER;
