fn f( {
  let x = ;
mod m { use a::{b, ;
