-- Tables of the station database. Counts and amounts of the history rows are numbers; every other
-- value is text (dates yyyymmdd, times hhnnss, codes, summary totals as decimal digits).

CREATE TABLE IF NOT EXISTS kinhistory (
  Gikwan_code TEXT,
  Trade_gubun TEXT,
  Trade_dt TEXT,
  Req_cnt DOUBLE PRECISION,
  Req_amt DOUBLE PRECISION,
  Status TEXT
);

CREATE TABLE IF NOT EXISTS kouthistory (
  Gikwan_code TEXT,
  Trade_gubun TEXT,
  Trade_dt TEXT,
  Req_cnt DOUBLE PRECISION,
  Req_amt DOUBLE PRECISION,
  Status TEXT,
  cust_idx TEXT
);

CREATE TABLE IF NOT EXISTS kelmarin (
  Trade_dt TEXT,
  Gikwan_code TEXT,
  Trade_code TEXT,
  Temp_account TEXT,
  Amount TEXT,
  Send_recv TEXT,
  result_code TEXT,
  result_gubun TEXT
);

CREATE TABLE IF NOT EXISTS kelmarout (
  Trade_dt TEXT,
  Gikwan_code TEXT,
  Trade_code TEXT,
  Temp_account TEXT,
  Amount TEXT,
  Send_recv TEXT,
  result_code TEXT,
  result_gubun TEXT
);

-- Summary rows are inserted by position: the column order is part of the definition.
CREATE TABLE IF NOT EXISTS transdsp (
  trade_dt TEXT NOT NULL,
  trade_gubun TEXT NOT NULL,
  Gikwan_code TEXT NOT NULL,
  send_dt TEXT,
  send_start_tm TEXT,
  send_end_tm TEXT,
  Recv_dt TEXT,
  recv_start_tm TEXT,
  recv_end_tm TEXT,
  total_cnt1 TEXT,
  total_amt1 TEXT,
  total_cnt2 TEXT,
  total_amt2 TEXT,
  total_cnt3 TEXT,
  total_amt3 TEXT,
  total_cnt4 TEXT,
  total_amt4 TEXT,
  ok_cnt TEXT,
  ok_amt TEXT,
  notok_cnt TEXT,
  notok_amt TEXT,
  UNIQUE (trade_dt, trade_gubun, Gikwan_code)
);

CREATE TABLE IF NOT EXISTS center_transdsp (
  trade_dt TEXT NOT NULL,
  trade_gubun TEXT NOT NULL,
  gikwan_code TEXT NOT NULL,
  send_dt TEXT,
  send_start_tm TEXT,
  send_end_tm TEXT,
  Recv_dt TEXT,
  Recv_start_tm TEXT,
  recv_end_tm TEXT,
  total_cnt1 TEXT,
  total_amt1 TEXT,
  total_cnt2 TEXT,
  total_amt2 TEXT,
  total_cnt3 TEXT,
  total_amt3 TEXT,
  total_cnt4 TEXT,
  total_amt4 TEXT,
  johap_ok_cnt TEXT,
  johap_ok_amt TEXT,
  center_ok_cnt TEXT,
  center_ok_amt TEXT,
  total_notok_cnt TEXT,
  total_notok_amt TEXT,
  UNIQUE (trade_dt, trade_gubun, gikwan_code)
);

CREATE TABLE IF NOT EXISTS trade (
  trade_code TEXT PRIMARY KEY,
  trade_name TEXT
);

CREATE TABLE IF NOT EXISTS holyday (
  HolyDate TEXT NOT NULL PRIMARY KEY,
  Content TEXT
);

-- Apartment and administrative banking transfers: this station only deletes them by trade date.
CREATE TABLE IF NOT EXISTS apt (
  trade_dt TEXT,
  Gikwan_code TEXT,
  Temp_account TEXT,
  Amount TEXT
);

CREATE TABLE IF NOT EXISTS bokji (
  trade_dt TEXT,
  Gikwan_code TEXT,
  Temp_account TEXT,
  Amount TEXT
);

CREATE TABLE IF NOT EXISTS apthistory (
  trade_dt TEXT,
  Gikwan_code TEXT,
  Req_cnt DOUBLE PRECISION,
  Req_amt DOUBLE PRECISION
);

CREATE TABLE IF NOT EXISTS bokjihistory (
  trade_dt TEXT,
  Gikwan_code TEXT,
  Req_cnt DOUBLE PRECISION,
  Req_amt DOUBLE PRECISION
);
