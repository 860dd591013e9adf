-- Schema NAVIR_GER: general registers shared by the modules.

-- Vehicles of the loading lists: the plate and the equipment (truck body).
CREATE TABLE NAVIR_GER.VEICULO (
  SEQUENCIAL_VEICULO    NUMBER(10) NOT NULL,
  PLACA                 VARCHAR2(10) NOT NULL,
  DESCRICAO_EQUIPAMENTO VARCHAR2(60),
  CONSTRAINT PK_VEICULO PRIMARY KEY (SEQUENCIAL_VEICULO)
);

GRANT SELECT ON NAVIR_GER.VEICULO TO NAVIR_USER;
