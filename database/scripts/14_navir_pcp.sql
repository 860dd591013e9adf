-- Schema NAVIR_PCP: production (plants, production lines, production lots
-- and their labels).

-- Plants, with their number at the federal inspection service, and their
-- production lines.
CREATE TABLE NAVIR_PCP.PLANTA (
  CODIGO_PLANTA NUMBER(4) NOT NULL,
  DESCRICAO     VARCHAR2(60),
  SIF           NUMBER(6),
  CONSTRAINT PK_PLANTA PRIMARY KEY (CODIGO_PLANTA)
);
CREATE TABLE NAVIR_PCP.LINHA_PRODUCAO (
  ID_LINHA_PRODUCAO NUMBER(6) NOT NULL,
  CODIGO_PLANTA     NUMBER(4) NOT NULL,
  DESCRICAO         VARCHAR2(60),
  CONSTRAINT PK_LINHA_PRODUCAO PRIMARY KEY (ID_LINHA_PRODUCAO)
);

-- Production lots (batches) as they are linked to an order item. CODIGO_SIF
-- is the inspection number of the plant that made the lot; the certificate
-- and guide prints stamp TIPO_DOCUMENTO ("C" certificate, "G" guide) and
-- NUMERO_DOCUMENTO on the lots they cover. ID_LINHA_PRODUCAO is the line
-- that made the lot; DATA_PRODUCAO and DATA_VALIDADE its production and
-- validity dates (the host's report query shows them per product row as
-- producao_validade_produto).
CREATE TABLE NAVIR_PCP.LOTE_ENTRADA (
  ID_LOTE_ENTRADA     NUMBER(10) NOT NULL,
  ID_ITEM_PEDIDO_LOTE NUMBER(10),
  CODIGO_SIF          VARCHAR2(10),
  PESO                NUMBER(12,3) DEFAULT 0 NOT NULL,
  TIPO_DOCUMENTO      VARCHAR2(1),
  NUMERO_DOCUMENTO    NUMBER(10),
  ID_LINHA_PRODUCAO   NUMBER(6),
  DATA_PRODUCAO       DATE,
  DATA_VALIDADE       DATE,
  CONSTRAINT PK_LOTE_ENTRADA PRIMARY KEY (ID_LOTE_ENTRADA),
  CONSTRAINT CK_LOTE_ENTRADA_TIPO CHECK (TIPO_DOCUMENTO IN ('C', 'G'))
);
CREATE INDEX NAVIR_PCP.IX_LOTE_ENTRADA_ITEM ON NAVIR_PCP.LOTE_ENTRADA (ID_ITEM_PEDIDO_LOTE);

GRANT SELECT, UPDATE ON NAVIR_PCP.LOTE_ENTRADA TO NAVIR_USER;
GRANT SELECT ON NAVIR_PCP.PLANTA TO NAVIR_USER;
GRANT SELECT ON NAVIR_PCP.LINHA_PRODUCAO TO NAVIR_USER;
